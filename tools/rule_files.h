// The bundled rules' order kinds (data/INI/ORDERS.CSV) and technology tree
// (data/INI/TTR.CSV), written by the world generator: the hand-kept text of each file,
// then the sections of the rows the generator adds (tools/mechanism_rows.h).
#pragma once
#include <string>

#include "tools/mechanism_rows.h"

namespace worldgen {

// Builds the full text of two comma-separated data files in memory and returns each as a string;
// nothing here writes to disk. Each text is a fixed literal followed by rows from the generator,
// where a section opens with a line starting "&&" and its name and closes with "&&END". The orders
// pass through untouched, while the technology text is first walked line by line so that the rows
// of its tree section can go through markedTechnologyRow. The functions share no state, so they
// can be called in either order.
inline const char* handKeptOrders()
{
    // The pieces are adjacent string literals that the compiler joins into one, so a comma between
    // two of them would drop all text before it. Lines end in "\r\n" here, unlike the technology
    // text. The order flags of a row are sums of the bits above: Patrol's 0x110000 is 0x100000
    // (patrol) plus 0x10000 (stays in force), and Attack's 0x10100 is 0x10000 plus a bit inside
    // the 0xFF00 target mask. The twelve relation bytes run in three groups of four, so Attack's
    // repeated 0, 0, 0, 1 admits only what is at war.
    return
        "// ORDERS: the order kinds a unit can be given. One row per kind (0..255): the kind, its name,\r\n"
        "// the menus that offer it (hexadecimal, bit 0 the map menu, bit 1 the hex panel's order\r\n"
        "// list), whether each unit subclass 0..3 may take it, what it asks for (hexadecimal, bit 31\r\n"
        "// a target on the hex), twelve relation bytes (owner, facility and unit: own, allied, other, at war), the order flags and the type\r\n"
        "// bits it adds to a unit's order (hexadecimal), then its value and picture.\r\n"
        "// Order flags: 0x00040000 the order moves the unit to the hex and ends when it arrives (the\r\n"
        "// unit is free for new orders); 0x00010000 it moves the unit and stays in force at the hex;\r\n"
        "// 0x00100000 patrol (back and forth, or a loop when given the unit's own hex); 0x0000FF00 the\r\n"
        "// hex is a target;\r\n"
        "// 0x00080000 the unit follows the target unit.\r\n"
        "&&ORDERS\t0, \r\n"
        "1, \"Move\", 0x3, 1, 1, 1, 1, 0x0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0x40000, 0x0, 1, 1, \r\n"
        "2, \"Patrol\", 0x3, 1, 1, 1, 1, 0x0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0x110000, 0x0, 2, 2, \r\n"
        "3, \"Attack\", 0x3, 1, 1, 1, 1, 0x80000000, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x10100, 0x0, 3, 3, \r\n"
        "4, \"Escort\", 0x3, 1, 1, 1, 1, 0x80000000, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0x90000, 0x0, 4, 4, \r\n"
        "5, \"Hold\", 0x3, 1, 1, 1, 1, 0x0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x0, 0x0, 5, 5, \r\n"
        "&&END\t0, \r\n";
}

// Three sections tied together by number: the first field of a TTRTEXT row names the technology
// with the same index in TTR, and the effect kinds in TTR are the indexes of TECHEFFECTSTEXT. A
// new technology therefore needs a row in both of the first two sections, and a new effect kind
// needs a name in the third. The returned pointer is to a literal, so it stays valid for the whole
// run and must not be freed.
inline const char* handKeptTechnologies()
{
    // Several columns depend on each other. Value 1 is the cost times 10,000,000, so row 1 with
    // cost 1.5 holds 15000000; changing one alone changes the daily bill. The level follows the
    // era in steps of 20: eras 10 to 18 are level 1, 20 to 38 level 2, 40 to 58 level 3 and 60 to
    // 78 level 4. Each prerequisite has an earlier era than its row, which keeps the tree free of
    // cycles even where it points to a higher index, as row 10 (era 34) does to row 21 (era 32).
    return
        "// TTR: the technology tree. Row: technology index (1..1023; 0 is never a technology), then\n"
        "//  level (1..4, by era; level 1 weighs the risk by a tenth), era, number, two prerequisite\n"
        "//  technologies (0 = none), two effect kinds, two effect values (fractions: 0.05 = +5 %),\n"
        "//  research cost in points, values 1..4 and flag bits 0x1, 0x2, 0x4, 0x8, 0x10.\n"
        "// Value 1 is the money the project draws: its daily bill at full project spending is value 1\n"
        "//  divided by the cost (here always 10,000,000 a day), so the whole project costs about\n"
        "//  value 1 over the research efficiency. Values 2 and 3 weigh the risk of the research: with\n"
        "//  the era, level, cost and value 1 they give the risk level 0..3, and a finished\n"
        "//  technology raises the technology level by 0.3 per risk level. Value 4 is the category\n"
        "//  (the \"techcategory\" words: 0 agriculture, 1 industry, 2 energy, 3 medicine, 4 society,\n"
        "//  5 military, 6 science).\n"
        "// Flag 0x2 lets a region know the technology at the start when its era is at least 15 below\n"
        "//  the region's techlevel (the eras up to 29 here, so the most advanced regions start\n"
        "//  with the early technologies and the rest research them).\n"
        "// Research: a region works one project a day at about 0.13 points (0.4 points times an\n"
        "//  efficiency near 0.33), so a 365-day game finishes some 45 points of research: the\n"
        "//  tree has five branches (agriculture, industry and energy, science, medicine and\n"
        "//  society, military) joined by cross links, 45 technologies and about 250 points deep.\n"
        "// Effect kinds (TECHEFFECTSTEXT below): 1 farm output, 2 industrial output, 3 consumer\n"
        "//  demand, 4 research speed, 5 military strength, 6 farm output in dry land.\n"
        "// No comment lines inside the section: a line that reads as index 0 would fill record 0.\n"
        "&&TTR\t0, \n"
        "1, 1, 10, 1, 0, 0, 1, 0, 0.05, 0, 1.5, 15000000, 0, 0, 0, 0, 1, 0, 0, 0,\n"
        "2, 1, 12, 2, 0, 0, 2, 0, 0.05, 0, 1.5, 15000000, 0, 0, 1, 0, 1, 0, 0, 0,\n"
        "3, 1, 18, 3, 2, 0, 2, 0, 0.05, 0, 2, 20000000, 0, 0, 1, 0, 1, 0, 0, 0,\n"
        "4, 2, 20, 4, 1, 0, 1, 3, 0.05, 0.02, 2, 20000000, 0, 0, 0, 0, 1, 0, 0, 0,\n"
        "5, 2, 22, 5, 2, 0, 4, 0, 0.05, 0, 2, 20000000, 0, 0, 6, 0, 1, 0, 0, 0,\n"
        "6, 2, 26, 6, 3, 5, 2, 0, 0.08, 0, 3, 30000000, 259, 259, 2, 0, 1, 0, 0, 0,\n"
        "7, 2, 28, 7, 3, 0, 5, 0, 0.05, 0, 3, 30000000, 252, 252, 1, 0, 1, 0, 0, 0,\n"
        "8, 2, 30, 8, 4, 0, 1, 6, 0.06, 0.03, 3, 30000000, 0, 0, 0, 0, 0, 0, 0, 0,\n"
        "9, 2, 32, 9, 6, 0, 4, 0, 0.06, 0, 3.5, 35000000, 205, 205, 6, 0, 0, 0, 0, 0,\n"
        "10, 2, 34, 10, 7, 21, 5, 0, 0.07, 0, 4, 40000000, 175, 175, 5, 0, 0, 0, 0, 0,\n"
        "11, 2, 35, 11, 7, 0, 5, 0, 0.05, 0, 4, 40000000, 173, 173, 5, 0, 0, 0, 0, 0,\n"
        "12, 2, 38, 12, 6, 0, 2, 3, 0.08, 0.02, 4.5, 45000000, 149, 149, 1, 0, 0, 0, 0, 0,\n"
        "13, 3, 40, 13, 9, 0, 4, 0, 0.1, 0, 5, 50000000, 170, 170, 6, 0, 0, 0, 0, 0,\n"
        "14, 3, 42, 14, 10, 11, 5, 0, 0.1, 0, 5.5, 55000000, 117, 117, 5, 0, 0, 0, 0, 0,\n"
        "15, 3, 58, 15, 13, 41, 4, 5, 0.05, 0.05, 8, 80000000, 91, 91, 6, 0, 0, 0, 0, 0,\n"
        "16, 3, 48, 16, 12, 8, 1, 2, 0.1, 0.05, 6, 60000000, 131, 131, 0, 0, 0, 0, 0, 0,\n"
        "17, 2, 36, 17, 6, 4, 3, 0, 0.03, 0, 3.5, 35000000, 196, 196, 0, 0, 0, 0, 0, 0,\n"
        "18, 3, 40, 18, 8, 7, 1, 0, 0.08, 0, 4.5, 45000000, 146, 146, 0, 0, 0, 0, 0, 0,\n"
        "19, 4, 60, 19, 16, 26, 1, 0, 0.12, 0, 9, 90000000, 79, 79, 0, 0, 0, 0, 0, 0,\n"
        "20, 4, 72, 20, 19, 34, 1, 6, 0.1, 0.1, 12, 120000000, 65, 65, 0, 0, 0, 0, 0, 0,\n"
        "21, 2, 32, 21, 3, 0, 2, 5, 0.04, 0.03, 3.5, 35000000, 205, 205, 1, 0, 0, 0, 0, 0,\n"
        "22, 3, 44, 22, 12, 27, 2, 0, 0.06, 0, 5.5, 55000000, 115, 115, 1, 0, 0, 0, 0, 0,\n"
        "23, 3, 56, 23, 12, 13, 2, 0, 0.1, 0, 8, 80000000, 92, 92, 1, 0, 0, 0, 0, 0,\n"
        "24, 4, 66, 24, 23, 33, 2, 0, 0.12, 0, 10, 100000000, 68, 68, 1, 0, 0, 0, 0, 0,\n"
        "25, 4, 78, 25, 24, 35, 2, 5, 0.1, 0.05, 13, 130000000, 58, 58, 1, 0, 0, 0, 0, 0,\n"
        "26, 3, 50, 26, 13, 28, 4, 3, 0.05, 0.02, 6.5, 65000000, 119, 119, 3, 0, 0, 0, 0, 0,\n"
        "27, 2, 24, 27, 3, 0, 4, 0, 0.04, 0, 2.5, 25000000, 0, 0, 6, 0, 1, 0, 0, 0,\n"
        "28, 2, 30, 28, 7, 27, 2, 0, 0.04, 0, 3, 30000000, 246, 246, 2, 0, 0, 0, 0, 0,\n"
        "29, 3, 52, 29, 9, 28, 2, 0, 0.06, 0, 7, 70000000, 129, 129, 2, 0, 0, 0, 0, 0,\n"
        "30, 4, 64, 30, 33, 0, 2, 3, 0.05, 0.02, 9, 90000000, 77, 77, 2, 0, 0, 0, 0, 0,\n"
        "31, 1, 16, 31, 0, 0, 3, 0, 0.03, 0, 1.5, 15000000, 0, 0, 3, 0, 1, 0, 0, 0,\n"
        "32, 2, 30, 32, 31, 27, 3, 0, 0.04, 0, 3, 30000000, 0, 0, 3, 0, 0, 0, 0, 0,\n"
        "33, 3, 54, 33, 13, 22, 4, 0, 0.1, 0, 7.5, 75000000, 100, 100, 6, 0, 0, 0, 0, 0,\n"
        "34, 4, 62, 34, 33, 0, 4, 0, 0.12, 0, 9, 90000000, 78, 78, 6, 0, 0, 0, 0, 0,\n"
        "35, 4, 70, 35, 34, 29, 4, 0, 0.1, 0, 11, 110000000, 72, 72, 6, 0, 0, 0, 0, 0,\n"
        "36, 4, 76, 36, 34, 24, 4, 0, 0.15, 0, 13, 130000000, 58, 58, 6, 0, 0, 0, 0, 0,\n"
        "37, 3, 42, 37, 32, 0, 3, 0, 0.05, 0, 5, 50000000, 129, 129, 3, 0, 0, 0, 0, 0,\n"
        "38, 3, 52, 38, 37, 13, 3, 0, 0.04, 0, 7, 70000000, 84, 84, 3, 0, 0, 0, 0, 0,\n"
        "39, 2, 20, 39, 31, 0, 4, 0, 0.03, 0, 2, 20000000, 0, 0, 4, 0, 1, 0, 0, 0,\n"
        "40, 2, 36, 40, 9, 39, 3, 0, 0.03, 0, 4, 40000000, 171, 171, 4, 0, 0, 0, 0, 0,\n"
        "41, 3, 46, 41, 11, 28, 5, 0, 0.06, 0, 6, 60000000, 134, 134, 5, 0, 0, 0, 0, 0,\n"
        "42, 3, 44, 42, 11, 21, 5, 0, 0.06, 0, 5.5, 55000000, 148, 148, 5, 0, 0, 0, 0, 0,\n"
        "43, 3, 40, 43, 9, 11, 5, 0, 0.05, 0, 4.5, 45000000, 146, 146, 5, 0, 0, 0, 0, 0,\n"
        "44, 4, 60, 44, 41, 33, 5, 0, 0.1, 0, 9, 90000000, 94, 94, 5, 0, 0, 0, 0, 0,\n"
        "45, 4, 74, 45, 42, 33, 5, 0, 0.1, 0, 12, 120000000, 64, 64, 5, 0, 0, 0, 0, 0,\n"
        "&&END\t0, \n"
        "\n"
        "// TTRTEXT: technology index, name, description.\n"
        "&&TTRTEXT\t0, \n"
        "1, \"Crop Rotation\", \"Fields rested in turn yield more grain.\",\n"
        "2, \"Steam Power\", \"Engines that turn coal into work.\",\n"
        "3, \"Machine Tools\", \"Precise tools make better machines.\",\n"
        "4, \"Fertilisers\", \"Mineral feeds for tired soil.\",\n"
        "5, \"Telegraph\", \"Messages along wires, faster than riders.\",\n"
        "6, \"Electrification\", \"Power lines reach every town.\",\n"
        "7, \"Combustion Engines\", \"Compact engines for vehicles and boats.\",\n"
        "8, \"Irrigation Works\", \"Canals carry water to dry land.\",\n"
        "9, \"Radio\", \"Voices carried without wires.\",\n"
        "10, \"Armoured Vehicles\", \"Engines and plate steel together.\",\n"
        "11, \"Powered Flight\", \"Machines that fly under their own power.\",\n"
        "12, \"Mass Production\", \"Assembly lines cut the cost of goods.\",\n"
        "13, \"Computing Machines\", \"Machines that calculate faster than clerks.\",\n"
        "14, \"Combined Arms\", \"Land and air forces fight as one.\",\n"
        "15, \"Satellites\", \"Eyes and relays in orbit.\",\n"
        "16, \"Green Revolution\", \"New seeds double the harvest.\",\n"
        "17, \"Refrigeration\", \"Cold stores keep food from spoiling.\",\n"
        "18, \"Mechanised Farming\", \"Tractors and harvesters replace the plough team.\",\n"
        "19, \"Genetic Crops\", \"Plants bred in the laboratory.\",\n"
        "20, \"Vertical Farms\", \"Harvests grown in towers under lamps.\",\n"
        "21, \"Steel Alloys\", \"Stronger, lighter steels.\",\n"
        "22, \"Plastics\", \"Cheap materials moulded to any shape.\",\n"
        "23, \"Automation\", \"Machines that run machines.\",\n"
        "24, \"Robotics\", \"Robots on every assembly line.\",\n"
        "25, \"Nanomaterials\", \"Materials built atom by atom.\",\n"
        "26, \"Genetics\", \"The code of life read and written.\",\n"
        "27, \"Chemistry\", \"Industrial chemistry on a large scale.\",\n"
        "28, \"Oil Refining\", \"Crude oil turned into fuels.\",\n"
        "29, \"Nuclear Fission\", \"Power from splitting atoms.\",\n"
        "30, \"Solar Power\", \"Electricity from sunlight.\",\n"
        "31, \"Sanitation\", \"Clean water and sewers for every town.\",\n"
        "32, \"Vaccination\", \"Protection against the old plagues.\",\n"
        "33, \"Microelectronics\", \"Circuits etched on silicon.\",\n"
        "34, \"Networked Computing\", \"Computers that talk to each other.\",\n"
        "35, \"Quantum Physics\", \"The laws of the very small put to work.\",\n"
        "36, \"Artificial Intelligence\", \"Machines that learn.\",\n"
        "37, \"Antibiotics\", \"Infections cured with a course of pills.\",\n"
        "38, \"Modern Surgery\", \"Operations that once were impossible.\",\n"
        "39, \"Public Schooling\", \"Every child learns to read.\",\n"
        "40, \"Mass Media\", \"News and entertainment for millions.\",\n"
        "41, \"Rocketry\", \"Engines that carry their own oxygen.\",\n"
        "42, \"Jet Propulsion\", \"Aircraft faster than sound.\",\n"
        "43, \"Radar\", \"Radio echoes find ships and aircraft.\",\n"
        "44, \"Guided Missiles\", \"Weapons that steer themselves to the target.\",\n"
        "45, \"Stealth\", \"Aircraft that radar cannot see.\",\n"
        "&&END\t0, \n"
        "\n"
        "// TECHEFFECTSTEXT: the name of each effect kind.\n"
        "&&TECHEFFECTSTEXT\t0, \n"
        "1, \"Farm output\",\n"
        "2, \"Industrial output\",\n"
        "3, \"Consumer demand\",\n"
        "4, \"Research speed\",\n"
        "5, \"Military strength\",\n"
        "6, \"Dry-land farming\",\n"
        "&&END\t0, \n";
}

// The explicit std::string makes the first operand a string object, so that + joins text instead
// of working on a bare pointer. The hand-kept text comes first and already ends in a line break,
// so the generator's rows begin on a line of their own.
inline std::string ordersFileText() { return std::string(handKeptOrders()) + mechanismOrderRows(); }

// The hand-kept technology rows with the world community's knowledge marked (flag 0x2, the
// 17th value of a row), then the generator's sections.
inline std::string technologiesFileText()
{
    // A string copy of the literal, left unchanged through the loop, so the offsets at and end
    // stay valid while the result grows in a separate string.
    const std::string kept = handKeptTechnologies();
    std::string out;
    // Starts false because comment lines come before the first section header. It is needed since
    // TTRTEXT and TECHEFFECTSTEXT rows also begin with a digit, and without it they would be
    // handed to markedTechnologyRow as if they were tree rows.
    bool inTree = false;
    // At the top of each pass, everything before at has been handled and at stands on the first
    // character of a line. The step is left out of the loop header because at moves by the length
    // of the line found; an empty text skips the loop.
    for (size_t at = 0; at < kept.size();) {
        size_t end = kept.find('\n', at);
        // Moves end just past the line break, so the break belongs to the line: for "&&END\t0,
        // \n", ten characters long, find gives at + 9 and end becomes at + 10. A last line without
        // a break runs to the end of the text. npos has to be tested before adding 1, since npos +
        // 1 wraps to 0 and would send the loop back to the start for good.
        end = end == std::string::npos ? kept.size() : end + 1;
        // A copy of its own, so a row can be replaced while kept stays as it was. It still carries
        // its trailing comma and line break when it reaches markedTechnologyRow.
        std::string line = kept.substr(at, end - at);
        // Done before the line is examined, so every path through the rest of the body moves
        // forward by at least one character and the loop ends.
        at = end;
        // rfind with position 0 can match only at the very start, which makes it a "begins with"
        // test. Any "&&" line resets the flag, so "&&END" closes the tree as well as another
        // header would. The tab in "&&TTR\t" matters: without it "&&TTRTEXT" would match too and
        // the name rows would be taken for tree rows. Inside the tree only lines that begin with a
        // digit count as rows, which leaves comments and blank lines alone.
        if (line.rfind("&&", 0) == 0)
            inTree = line.rfind("&&TTR\t", 0) == 0;
        else if (inTree && !line.empty() && line[0] >= '0' && line[0] <= '9')
            line = markedTechnologyRow(line);
        // Runs for headers, comments, blank lines and rows alike, so the text keeps its order and
        // nothing is dropped. No line break is added here, so a row that comes back from
        // markedTechnologyRow has to bring its own or it would run into the next one.
        out += line;
    }
    // The generator's sections are joined on after the loop, so they do not pass through the
    // marking above. The kept text ends with a closed section and a line break, so what follows
    // starts cleanly outside any hand-kept section.
    return out + mechanismTechnologySections();
}

} // namespace worldgen
