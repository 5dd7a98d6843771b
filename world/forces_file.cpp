// The forces file: the units standing on the map written as rows of section OOF (OOB
// lists every unit), beside map saves, backups and autosaves.
#include "world/forces_file.h"

#include "world/map_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/textdb.h"
#include "platform/files.h"
#include "world/dataload.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// The writer's place in the unit list and the row it has put together. One section is
// written at a time, on one thread.
struct ForceCursor {
    // The unit after the one last handed out. It is a bare pointer into the world's list, so the
    // list must not change between rows; writeForcesFile holds the unit lock for that.
    const CLListItem* next = nullptr;
    // Reused for every row: what ctx.record points at lasts only until the next phase 1 call.
    uint8_t image[kUnitImageSize]{};
    // The cursor owns this text; the image holds only a copy of the handle, so it must be freed
    // through here.
    TextHandle placeName = 0;
};
ForceCursor gCursor;

bool written(const CUnitList& unit, bool placedOnly)
{
    if ((unit.stateFlags & kUnitRemoved) || unit.unitType == 0 || (unit.stateFlags & kUnitPending))
        return false;
    return !placedOnly || (unit.stateFlags & kUnitPlaced);
}

} // namespace

std::string forcePlaceName(World& world, uint32_t position)
{
    const int width = world.header.width;
    // A width of zero would make the remainder below divide by zero.
    if (width <= 0)
        return {};
    // The remainder keeps the sign of x, hence the correction: with width 100, x = 205 gives 5,
    // and x = -3 gives -3, then 97.
    int x = packedHexX(position) % width;
    if (x < 0)
        x += width;
    const Hex* hex = world.hexAt(x, packedHexY(position));
    const char* text = hex && (hex->flags & kHexHasText) ? recordText(hex->text) : nullptr;
    if (!text)
        return {};
    // Bounding the scan also bounds the cut: a name of 60 characters yields its first 47.
    return std::string(text, strnlen(text, kForcePlaceNameMax));
}

HRESULT iterateForceRecords(SectionContext& ctx, int phase)
{
    World& world = theWorld();
    if (phase == 2) {
        freeRecordText(gCursor.placeName);
        return S_OK;
    }
    if (phase != 1)
        return E_FAIL;
    // Row 0 restarts at the head of the list, so whatever place an earlier section left in the
    // cursor does not matter.
    const CLListItem* item = ctx.row == 0 ? world.units.first : gCursor.next;
    const bool placedOnly = ctx.section == kSecOof;
    while (item && !written(*static_cast<const CUnitList*>(item), placedOnly))
        item = item->next;
    if (!item) {
        gCursor.next = nullptr;
        return E_FAIL;
    }
    const CUnitList& unit = *static_cast<const CUnitList*>(item);
    gCursor.next = item->next;
    // The plain image comes first because the two text handles are then laid over it. The unit's
    // name stays the unit's own and is not freed with the row.
    writeUnitImage(unit, gCursor.image);
    // The row's texts: the unit's own name and the name of the hex it stands on.
    std::memcpy(gCursor.image + unit_image::kName, &unit.name, sizeof(TextHandle));
    // Lets go of the previous row's text before its handle is overwritten.
    freeRecordText(gCursor.placeName);
    const std::string place = forcePlaceName(world, unit.position);
    gCursor.placeName = place.empty() ? 0 : newRecordText(place);
    std::memcpy(gCursor.image + unit_image::kPlaceName, &gCursor.placeName, sizeof(TextHandle));
    ctx.record = gCursor.image;
    ctx.recordSize = sizeof gCursor.image;
    return S_OK;
}

HRESULT writeForcesFile(const char* name, size_t* written)
{
    // Zeroed first, so that every failing return reports no rows.
    if (written != nullptr)
        *written = 0;
    // A plain name, or one inside the backups folder.
    const std::string file = name ? name : "";
    if (!plainMapName(name)) {
        writeLog(gAppWindow, "Forces file not written: \"%s\" is not a plain file name\n", file.c_str());
        return E_FAIL;
    }
    std::string text;
    SectionContext ctx;
    ctx.out = &text;
    ctx.section = kSecOof;
    ctx.headerValue = 0;
    {
        // The rows are gathered in memory under the lock, which ends with this block, before the
        // slower folder and file work.
        const plat::Lock lock(theWorld().unitLock);
        const HRESULT result = writeSection(ctx);
        // Freed ahead of the result check, so a failed section lets go of its text too.
        freeRecordText(gCursor.placeName);
        if (failed(result))
            return E_FAIL;
    }
    writeFileEnd(text);
    makeMapFolder(name);
    const std::string path = mapFolderPath(name, ".OOF");
    if (failed(writeTextDbFile(text, "", path.c_str(), ""))) {
        writeLog(gAppWindow, "Forces file %s cannot be written\n", path.c_str());
        return E_FAIL;
    }
    if (written != nullptr)
        *written = size_t(ctx.row);
    return S_OK;
}

HRESULT readForcesFile(World& world, const char* name, size_t* read)
{
    if (read != nullptr)
        *read = 0;
    if (!plainMapName(name))
        return E_FAIL;
    TextDbReader reader;
    if (failed(openTextDb(reader, "", mapFolderPath(name, ".OOF").c_str(), "")))
        return E_FAIL;
    reader.conditionMask = 0;
    reader.ownSections = {kSecOof};
    // The row handlers find their world through the global targets, so they are pointed at this
    // world for the read and put back whole afterwards.
    const LoaderTargets saved = gLoaderTargets;
    gLoaderTargets.world = &world;
    const int32_t before = world.units.count;
    readDataSections(reader, 0);
    gLoaderTargets = saved;
    // Units made is the growth of the list: 12 before and 15 after gives 3. A shrunken list counts
    // as 0 instead of wrapping to a huge size_t.
    if (read != nullptr)
        *read = size_t(std::max(world.units.count - before, 0));
    return S_OK;
}
