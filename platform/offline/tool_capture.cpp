// --frame and --capture: the show on a virtual clock. Not built yet.
#include "platform/offline/tools.h"

int tool_frame(int, char**) { return tool_fail("--frame is not available in this build"); }
int tool_capture(int, char**) { return tool_fail("--capture is not available in this build"); }
