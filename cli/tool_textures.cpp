// --textures DIR: the texture library as it stands when the frame loop would
// start (the title already drawn into "final.ctx"), one 256x256 RGB PNG per
// entry named <index>-<name>.png.
#include <string>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/tool_requests.h"
#include "cli/tools.h"
#include "common/types.h"
#include "driver/demo.h"

int tool_textures(int argc, char** argv) {
    TexturesRequest request;
    if (int code = parse_textures(argc, argv, request)) return code;
    const char* dir = request.dir;
    if (!prepare_output_folder(dir)) return EXIT_RUNTIME;

    Demo demo = Demo();
    if (!tool_startup(demo)) return tool_error("the show's start-up failed");
    const TextureLibrary& library = demo.state.textures;
    int status = 0;
    for (uint32_t i = 0; i < library.count && status == 0; ++i) {
        const TextureLibraryEntry& entry = library.entries[i];
        if (!entry.texels) continue;
        const std::string path = std::string(dir) + "/" + std::to_string(i) + "-" +
                                 (entry.name ? entry.name : "") + ".png";
        if (!write_png(path, entry.texels, TEXTURE_SIZE, TEXTURE_SIZE))
            status = tool_error("%s: cannot write", path.c_str());
    }
    demo_shutdown(demo);
    return status;
}
