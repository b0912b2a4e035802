// --song-info and --song-wav. Not built yet.
#include "platform/offline/tools.h"

int tool_song_info(int, char**) { return tool_fail("--song-info is not available in this build"); }
int tool_song_wav(int, char**) { return tool_fail("--song-wav is not available in this build"); }
