// The one application object.
#include "screens/game_app.h"

GameApp& theGameApp()
{
    static GameApp app;
    return app;
}
