// --scene: one scene rendered as constructed. Not built yet.
#include "platform/offline/tools.h"

int tool_scene(int, char**) { return tool_fail("--scene is not available in this build"); }
