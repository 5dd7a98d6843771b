// Chat messages. The chat list and packets are not built yet: nothing is shown or sent.
#include "net/chat.h"

void sendChat(CChatMsg&) {}

// No chat line is kept yet.
void CChatMsg::clearList() {}
