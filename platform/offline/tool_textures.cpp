// --textures: the generated texture library as PNG files. Not built yet.
#include "platform/offline/tools.h"

int tool_textures(int, char**) { return tool_fail("--textures is not available in this build"); }
