// The unit mesh records.
#include "military/unit_meshes.h"

#include <cstring>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "platform/files.h"

void loadMeshRecordTextures(UnitMeshRecord& record)
{
    if (record.scale == 0.0f)
        record.scale = 1.0f;
    for (TextHandle& texture : record.textures) {
        const char* name = recordText(texture);
        if (!name || !*name) {
            freeRecordText(texture);
            continue;
        }
        // A leading "-" marks a shared texture; the name itself must stay inside the folder.
        const std::string plain(name[0] == '-' ? name + 1 : name);
        if (!plat::isPlainFileName(plain)) {
            writeLog(gAppWindow, "Mesh texture name refused (not a plain file name): %s\n", name);
            freeRecordText(texture);
            continue;
        }
        replaceRecordText(texture, "GRAPHICS\\MESHES\\" + plain + ".DDS");
    }
}
