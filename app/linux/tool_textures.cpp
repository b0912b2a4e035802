// --textures DIR: the texture library as it stands when the frame loop would
// start (the title already drawn into "final.ctx"), one 256x256 RGB PNG per
// entry named <index>-<name>.png.
#include <cerrno>
#include <cstring>
#include <string>

#include "app/linux/interrupts.h"
#include "app/linux/options.h"
#include "app/linux/output_files.h"
#include "app/linux/pending_output.h"
#include "app/linux/tool_requests.h"
#include "app/linux/tools.h"
#include "common/types.h"
#include "driver/demo.h"

int tool_textures(int argc, char** argv) {
    TexturesRequest request;
    if (int code = parse_textures(argc, argv, request)) return code;
    const char* dir = request.dir;
    catch_interrupts();
    PendingOutput output;
    if (!pending_folder(output, dir, "the generated textures, one PNG file each")) return EXIT_RUNTIME;

    Demo demo = Demo();
    if (!tool_startup(demo)) return tool_error("the show's start-up failed");
    const TextureLibrary& library = demo.state.textures;
    int status = 0;
    // The first failed write or a caught signal ends the loop; only the failure sets status.
    for (uint32_t i = 0; i < library.count && status == 0 && !interrupt_signal(); ++i) {
        const TextureLibraryEntry& entry = library.entries[i];
        // Skipped entries keep their index, so the file numbers can have gaps: with no texels at
        // 1, they go 0, 2.
        if (!entry.texels) continue;
        const std::string name = "/" + std::to_string(i) + "-" + (entry.name ? entry.name : "") + ".png";
        // Written under the temporary path, while the message names the folder the user gave.
        if (!write_png(output.temporary + name, entry.texels, TEXTURE_SIZE, TEXTURE_SIZE))
            status = tool_error("cannot write %s%s: %s", dir, name.c_str(), std::strerror(errno));
    }
    demo_shutdown(demo);
    // A signal leaves the loop with status still 0, so it is checked again here; otherwise a
    // partial set would go on to the commit.
    if (status == 0 && interrupt_signal()) status = report_interrupted(dir);
    // Not reached after a failed write, so the pictures already written stay uncommitted.
    if (status == 0 && !pending_commit(output))
        status = tool_error("cannot write %s: %s", dir, std::strerror(errno));
    return status;
}
