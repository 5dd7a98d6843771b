// The tutorials: their steps (section TUTORIAL, one list per tutorial) and texts (section
// TUTORIALTEXT) read from INI\Tutorials\Tutorials.INI, the tutorial being played (its
// panel, the mark around the widget a step points at, the next tutorial) and the tutorial
// list of the menus.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/lists.h"
#include "core/record_text.h"

class Coblistbox;
class Cobjects;

// One step of a tutorial, as its row gives it: 14 values and the panel of its widget.
//   values[0]   the TUTORIALTEXT entry the panel shows (title and text)
//   values[4]   a data code whose widget the mark points at (0: none); with action 16 the
//               data code the awaited click's widget must carry
//   values[5]   that widget's id
//   values[10]  the action code of the awaited click; 0 ends the tutorial at this step,
//               kTutorialContinue waits for the panel's Continue button
//   values[11]  the id of the widget the awaited click must hit
//   values[12]  not 0: the other clicks pass while the step waits (the player works on the
//               page meanwhile: picks from lists, fills in an offer)
//   panel       the screen that holds the widget the step waits for and marks (none: any);
//               codes and ids repeat from screen to screen (a tab strip's tabs), the screen
//               tells the one widget meant
#pragma pack(push, 1)
struct TutorialRow {
    int32_t values[14] = {};
    TextHandle panel = 0;
};
#pragma pack(pop)
static_assert(sizeof(TutorialRow) == 60);

class TutorialStep : public CLListItem, public TutorialRow {
public:
    TutorialStep() = default;
    ~TutorialStep() override { freeRecordText(panel); }
    TutorialStep(const TutorialStep&) = delete;
    TutorialStep& operator=(const TutorialStep&) = delete;
    int32_t step = 0;            // the tutorial it belongs to, 1..29
};

#pragma pack(push, 1)
struct TutorialText {
    TextHandle title;
    TextHandle body;
};
#pragma pack(pop)
static_assert(sizeof(TutorialText) == 8);

constexpr int kTutorialTexts = 512;
// Thirty tutorial lists; tutorials are numbered 1 to 29 (list 0 stays empty).
constexpr int kTutorialChoices = 30;
constexpr int kTutorialSteps = kTutorialChoices - 1;
// The action code of the tutorial panel's Continue button.
constexpr int32_t kTutorialContinue = 1916;
// Steps that wait for something done on the map rather than for one widget's click (their
// action code, values[10]): the player's units selected there, an order given to them (by a
// click on a hex or a map menu). Clicks on the map and in its menus pass while they wait.
constexpr int32_t kTutorialMapSelect = -1;
constexpr int32_t kTutorialMapOrder = -2;
// The value that marks a step free (values[12]).
constexpr int kTutorialFreeValue = 12;
extern CLListHead gTutorialLists[kTutorialChoices];
extern TutorialText gTutorialTexts[kTutorialTexts];

// Frees the steps and the texts.
void releaseTutorial();
// Empties the lists and reads INI\Tutorials\Tutorials.INI again (not while a tutorial
// runs: its steps stay as they are).
void loadTutorials();
// One row per tutorial that has steps: its first step's title ("Tutorial N" without one),
// the tutorial's number as row value; the selection is kept.
void fillTutorialList(Coblistbox& list);
// Whether tutorial `choice` has steps.
bool tutorialExists(int choice);

// Starts tutorial `choice` at its first step and shows its panel over the game screen;
// false (nothing changes) when there is no such tutorial. A tutorial played on the map holds
// on, for its length, the options that show and take what it asks the person to click (the
// units drawn, a click selecting them, a click beside them giving the order), whatever the
// person's saved options say; the person's own choices are what the options file keeps, and
// come back when the tutorial ends or the next one needs none.
bool startTutorial(int choice);
// Ends the running tutorial and takes its panel and mark away (the held options let go).
void endTutorial();
// The running tutorial's step still awaits a click (its action code is not 0).
bool tutorialActive();
// The step awaits a click somewhere else than on the panel's Continue button.
bool tutorialWaiting();
// The title and text of the running step (empty texts when none).
const char* tutorialTitle();
const char* tutorialBody();
// Whether a click on `w` is the one the step waits for: the step's action code and id, the
// step's data code when its action is 16, and its panel when it names one.
bool tutorialStepTakes(const TutorialStep& step, const Cobjects& w);
// Whether `w` is the widget the step marks: by the step's data code and its id, or by the
// action and id the step waits for; on the step's panel when it names one.
bool tutorialStepMarks(const TutorialStep& step, const Cobjects& w);
// Moves the mark around `w` when the running step points at it and `w` is shown (the
// content pass of every widget calls it).
void markTutorialWidget(const Cobjects& w);
// Whether the running step waits for something done on the map (kTutorialMapSelect,
// kTutorialMapOrder).
bool tutorialStepOnMap();
// Moves a step that waits for something done on the map on once it has been done (run by
// every frame of a game), keeps the panel in its place for the step and the mark round the
// shown widget the step points at (no such widget shown: no mark).
void advanceTutorialOnMap();
// The tutorial's panel: centred in the display, or in the map's top right corner through a
// tutorial played on the map; over every open popup, and moved beside the newest one where
// it would cover one.
void placeTutorialPanel();
// Whether a tutorial with steps is numbered after the running one (the panel offers Next
// tutorial only then).
bool tutorialFollows();
// The next tutorial after the running one, in number order; with none after it nothing
// changes.
void nextTutorial();
