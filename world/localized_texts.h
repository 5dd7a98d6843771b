// The localized text record (section LOCALIZE): every list of interface texts by its key,
// each entry a record text handle.
#pragma once
#include <cstdint>

#include "core/record_text.h"

// X(field, key, entries) for every list in the order the section lists them.
#define DUNMARK_LOCALIZE_LISTS(X) \
    X(departments, "departments", 9) \
    X(lansubdept, "lansubdept", 10) \
    X(prosubdept, "prosubdept", 10) \
    X(ressubdept, "ressubdept", 10) \
    X(tresubdept, "tresubdept", 10) \
    X(stasubdept, "stasubdept", 10) \
    X(opssubdept, "opssubdept", 10) \
    X(defsubdept, "defsubdept", 10) \
    X(unisubdept, "unisubdept", 10) \
    X(socials, "socials", 8) \
    X(socialst, "socialst", 8) \
    X(taxes, "taxes", 8) \
    X(taxest, "taxest", 8) \
    X(politic, "politic", 3) \
    X(genders, "genders", 2) \
    X(production, "production", 8) \
    X(industry, "industry", 4) \
    X(products, "products", 13) \
    X(productsl, "productsl", 13) \
    X(prodtabs, "prodtabs", 13) \
    X(prodtabsl, "prodtabsl", 13) \
    X(produnits, "produnits", 13) \
    X(produnitss, "produnitss", 13) \
    X(weather, "weather", 16) \
    X(weatherground, "weatherground", 4) \
    X(weathertemp, "weathertemp", 4) \
    X(peopleattitude, "peopleattitude", 5) \
    X(defcons, "defcons", 5) \
    X(milranks_army, "milranks-army", 10) \
    X(milranks_airf, "milranks-airf", 10) \
    X(milranks_navy, "milranks-navy", 10) \
    X(milranks_sub, "milranks-sub", 10) \
    X(milgroups_army, "milgroups-army", 5) \
    X(milgroups_airf, "milgroups-airf", 5) \
    X(milgroups_navy, "milgroups-navy", 5) \
    X(milgroups_sub, "milgroups-sub", 5) \
    X(milclass, "milclass", 22) \
    X(milclassu, "milclassu", 22) \
    X(milclassshort, "milclassshort", 22) \
    X(milclassabbr, "milclassabbr", 22) \
    X(milregions, "milregions", 33) \
    X(milfuels, "milfuels", 9) \
    X(milmove, "milmove", 16) \
    X(miltype, "miltype", 10) \
    X(milspecialty, "milspecialty", 5) \
    X(milbranch, "milbranch", 4) \
    X(milbranchunit, "milbranchunit", 4) \
    X(milbranchunitsh, "milbranchunitsh", 4) \
    X(buildmilbranch, "buildmilbranch", 4) \
    X(buyunits, "buyunits", 4) \
    X(defdesigns, "defdesigns", 4) \
    X(deffab, "deffab", 4) \
    X(defdep, "defdep", 4) \
    X(defres, "defres", 4) \
    X(deftitle1, "deftitle1", 2) \
    X(deftitle2, "deftitle2", 2) \
    X(milplatformtype, "milplatformtype", 5) \
    X(milplatformtypeu, "milplatformtypeu", 5) \
    X(missileattack, "missileattack", 8) \
    X(loadmsg, "loadmsg", 3) \
    X(slotinfo, "slotinfo", 6) \
    X(statmsg, "statmsg", 4) \
    X(hexspec, "hexspec", 16) \
    X(hexinfo, "hexinfo", 10) \
    X(govtype, "govtype", 6) \
    X(diprel, "diprel", 4) \
    X(weaptype, "weaptype", 4) \
    X(weapdetail, "weapdetail", 4) \
    X(weaptarget, "weaptarget", 4) \
    X(sattypes, "sattypes", 3) \
    X(satgrids, "satgrids", 2) \
    X(numsuffix, "numsuffix", 5) \
    X(gametypes, "gametypes", 4) \
    X(gamespeed, "gamespeed", 7) \
    X(gamevictory, "gamevictory", 10) \
    X(gamediff, "gamediff", 5) \
    X(gameresource, "gameresource", 5) \
    X(gametechdef, "gametechdef", 3) \
    X(setadvfogofwar, "setadvfogofwar", 2) \
    X(setinitialfunds, "setinitialfunds", 4) \
    X(setreservelimit, "setreservelimit", 3) \
    X(setaistance, "setaistance", 5) \
    X(setspeedcontrol, "setspeedcontrol", 2) \
    X(offon, "offon", 2) \
    X(chatrel, "chatrel", 6) \
    X(ugstatus, "ugstatus", 7) \
    X(ugstatshort, "ugstatshort", 7) \
    X(religions, "religions", 12) \
    X(graphnames, "graphnames", 9) \
    X(buildstatus, "buildstatus", 8) \
    X(emoticons, "emoticons", 7) \
    X(emailresponses, "emailresponses", 60) \
    X(tradeitems, "tradeitems", 13) \
    X(tradeaccept, "tradeaccept", 3) \
    X(cabinetopinion, "cabinetopinion", 11) \
    X(payfrequency, "payfrequency", 5) \
    X(emailcategory, "emailcategory", 8) \
    X(prodheader, "prodheader", 7) \
    X(undeployed, "undeployed", 6) \
    X(techcategory, "techcategory", 7) \
    X(techcategoryu, "techcategoryu", 7) \
    X(techstatus, "techstatus", 7) \
    X(gridtech, "gridtech", 5) \
    X(playerstatus, "playerstatus", 6) \
    X(ordspeed, "ordspeed", 5) \
    X(ordroute, "ordroute", 5) \
    X(ordlosstol, "ordlosstol", 5) \
    X(ordinitiative, "ordinitiative", 5) \
    X(ordformation, "ordformation", 5) \
    X(ordimportance, "ordimportance", 5) \
    X(ordcontact, "ordcontact", 4) \
    X(ordpatrol, "ordpatrol", 4) \
    X(ordtarget, "ordtarget", 3) \
    X(ordobjective, "ordobjective", 7) \
    X(ordpattype, "ordpattype", 2) \
    X(ordmistype, "ordmistype", 2) \
    X(bfcovertop, "bfcovertop", 4) \
    X(bfspytarget, "bfspytarget", 4) \
    X(bffundtarget, "bffundtarget", 6) \
    X(wmaid, "wmaid", 2) \
    X(gametbgrid, "gametbgrid", 1) \
    X(uitext, "uitext", 20) \
    X(wintext, "wintext", 10) \
    X(losetext, "losetext", 10) \
    X(losetextmp, "losetextmp", 10) \
    X(errortext, "errortext", 4) \
    X(grouplabel, "grouplabel", 4) \
    X(publicopinion, "publicopinion", 5) \
    X(hexmaprtpop, "hexmaprtpop", 24) \
    X(hexmaprtug, "hexmaprtug", 11) \
    X(hexmaprtdip, "hexmaprtdip", 9) \
    X(winlost, "winlost", 2) \
    X(savedirnames, "savedirnames", 3) \
    X(selecttitles, "selecttitles", 3) \
    X(polpartyleft, "polpartyleft", 6) \
    X(polpartycenter, "polpartycenter", 6) \
    X(polpartyright, "polpartyright", 6) \
    X(polpartyother, "polpartyother", 6) \
    X(minimapmenu, "minimapmenu", 16) \
    X(minimapoptmenu, "minimapoptmenu", 10) \
    X(currencysymbol, "currencysymbol", 6) \
    X(yesnocap, "yesnocap", 2) \
    X(wmopinion, "wmopinion", 7) \
    X(productiontype, "productiontype", 3) \
    X(noitems, "noitems", 2) \
    X(monthsinyearl, "monthsinyearl", 12) \
    X(monthsinyearsh, "monthsinyearsh", 12) \
    X(daynames, "daynames", 7) \
    X(timeparts, "timeparts", 2) \
    X(datedays, "datedays", 2) \
    X(dateyears, "dateyears", 2) \
    X(dayhalves, "dayhalves", 2) \
    X(endfill, "endfill", 4) \
    X(localphrases, "localphrases", 100) \
    X(localwords, "localwords", 40) \
    X(allowexpimp, "allowexpimp", 2) \
    X(unitorders, "unitorders", 38) \
    X(wmstatus, "wmstatus", 2) \
    X(wmvote, "wmvote", 2) \
    X(wmtrend, "wmtrend", 2) \
    X(scortchtar, "scortchtar", 20) \
    X(aloadtip, "aloadtip", 2) \
    X(localadditions, "localadditions", 40) \
    X(localrelate, "localrelate", 8) \
    X(landept, "landept", 4) \
    X(resdept, "resdept", 3) \
    X(tredept, "tredept", 11) \
    X(stadept, "stadept", 8) \
    X(opsdept, "opsdept", 4) \
    X(defdept, "defdept", 4) \
    X(unidept, "unidept", 4) \
    X(misdept, "misdept", 5) \
    X(buildunits, "buildunits", 5) \
    X(deployunits, "deployunits", 5) \
    X(leaderattitude, "leaderattitude", 4) \
    X(cabinetdisposition, "cabinetdisposition", 4) \
    X(emailoptions, "emailoptions", 7) \
    X(landdev, "landdev", 3) \
    X(complex, "complex", 4) \
    X(stance, "stance", 4) \
    X(stanceplural, "stanceplural", 4) \
    X(unitdetails, "unitdetails", 6) \
    X(transport, "transport", 2) \
    X(defnodes, "defnodes", 3) \
    X(milstats, "milstats", 34) \
    X(milspecs, "milspecs", 30) \
    X(milstatss, "milstatss", 34) \
    X(milspecss, "milspecss", 30) \
    X(chatoptions, "chatoptions", 4) \
    X(chatopt, "chatopt", 3) \
    X(chatfont, "chatfont", 3) \
    X(chathapsize, "chathapsize", 3) \
    X(chattarget, "chattarget", 4) \
    X(prodexport, "prodexport", 3) \
    X(prodimport, "prodimport", 3) \
    X(missiletravel, "missiletravel", 4) \
    X(gridbondssell, "gridbondssell", 2) \
    X(gridbondsbuy, "gridbondsbuy", 2) \
    X(milselect, "milselect", 9) \
    X(resinfo, "resinfo", 4) \
    X(resinfounit, "resinfounit", 4) \
    X(emailcontrols, "emailcontrols", 8) \
    X(resstate, "resstate", 4) \
    X(scorelistsort, "scorelistsort", 64) \
    X(scorelisttitle, "scorelisttitle", 4) \
    X(unitinit, "unitinit", 5) \
    X(landinit, "landinit", 5) \
    X(airinit, "airinit", 5) \
    X(seainit, "seainit", 5) \
    X(levelword, "levelword", 5) \
    X(autobuild1, "autobuild1", 3) \
    X(autobuild2, "autobuild2", 3) \
    X(lobopt1206, "lobopt1206", 4) \
    X(lobopt120606, "lobopt120606", 4) \
    X(lobopt120035, "lobopt120035", 2) \
    X(lobopt1231, "lobopt1231", 3) \
    X(lobopt1249, "lobopt1249", 3) \
    X(lobopt1825, "lobopt1825", 5) \
    X(regionoverview, "regionoverview", 3) \
    X(leadass, "leadass", 5) \
    X(selairsupport, "selairsupport", 3) \
    X(selactions, "selactions", 3) \
    X(selmaxunits, "selmaxunits", 5) \
    X(gamelen, "gamelen", 13) \
    X(hotspotreq, "hotspotreq", 10) \
    X(satres, "satres", 2) \
    X(colordepth, "colordepth", 2) \
    X(butgrid, "butgrid", 20) \
    X(listdata, "listdata", 26) \
    X(emptyplatform, "emptyplatform", 2) \
    X(forcecontents, "forcecontents", 5) \
    X(expwords, "expwords", 10) \
    X(hotrelations, "hotrelations", 5) \
    X(lobbyheader, "lobbyheader", 3)

// One array of handles per row of the list, laid out in row order. With a single element type
// there is no padding, so the record is also one unbroken run of handles: departments takes slots
// 0 to 8, lansubdept 9 to 18, prosubdept starts at 19. Inserting or moving a row shifts the slots
// of the rows after it, which matters to code that walks the record by position instead of by
// field name. The struct declares no constructor or destructor: the global starts zeroed through
// its empty braces, and the handles are not released by the struct itself.
struct LocalizedTexts {
// Turns one row into one member: the milranks_army row becomes `TextHandle milranks_army[10];`.
// The key is accepted because each row passes three arguments, but it is not used here. It is kept
// apart from the field name because a key such as "milranks-army" has a hyphen, which a C++
// identifier cannot contain. The semicolon belongs inside the macro, since the list puts nothing
// between its rows. The entry count becomes an array bound, so it has to be a positive constant.
#define DUNMARK_LOCALIZE_FIELD(field, key, entries) TextHandle field[entries];
    // The list macro receives the name of the field macro and applies it to its rows, which
    // declares the whole struct from the one table. The helper is undefined right after, while the
    // list stays defined, so other code can expand it again with a different X, for instance to
    // pair each key with its field, and get the same order and sizes. A repeated field name stops
    // the build here as a duplicate member, but a repeated key string does not, because this
    // expansion drops the keys.
    DUNMARK_LOCALIZE_LISTS(DUNMARK_LOCALIZE_FIELD)
#undef DUNMARK_LOCALIZE_FIELD
};

// The number of rows in the list above, one key each, and not the number of texts. It is written
// by hand and no assertion compares it with the list, so adding or removing a row means changing
// it too. Changing only the entry count of an existing row leaves it as it is.
constexpr int kLocalizeKeyCount = 234;
// Checks the sum of the entry counts over the rows, so a changed count or a new row stops the
// build until the total is updated: a new row of 5 entries needs 1930. It sees only the sum.
// Taking one entry from products and giving it to gamelen, 13 and 13 becoming 12 and 14, still
// passes, and so does swapping two rows.
static_assert(sizeof(LocalizedTexts) == 1925 * sizeof(TextHandle));

// The program's one localized text record.
extern LocalizedTexts gLocalizedTexts;

// Entry i of a list, or "" when it is out of range or was never read.
const char* localizedText(const TextHandle* list, int entries, int i);
// Takes the entry count from the array's own type, so a call follows the list when a row's size
// changes. The field must be named as the struct member, milranks_army and not the key
// "milranks-army", and it cannot be a pointer, whose sizeof would give a wrong count. Indexes
// start at 0: daynames has 7 entries, so 0 to 6 reach a text and 7 gives "", as does -1. A number
// counted from 1, such as a month, needs 1 subtracted first. Since a bad index and an unread entry
// both come back as "", a mistake shows up as blank text and not as a failure.
#define LOCALIZED(field, i) \
    localizedText(gLocalizedTexts.field, int(sizeof(gLocalizedTexts.field) / sizeof(TextHandle)), (i))
