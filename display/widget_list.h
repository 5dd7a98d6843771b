// List widgets, scroll bars and sliders: Coblistbox, Cobwordlist, Cobscrollbar, Cobslidebar.
#pragma once
#include <cstdint>

#include "display/widget.h"

class Coblistbox : public Cobjects {
public:
    Coblistbox() : Cobjects(19, 0x200051) {}
protected:
    Coblistbox(int type, uint32_t flags) : Cobjects(type, flags) {}
public:
    Cobjects* clone() const override;
};

class Cobwordlist : public Coblistbox {
public:
    Cobwordlist() : Coblistbox(23, 0x200051) {}
    Cobjects* clone() const override;
};

class Cobscrollbar : public Cobjects {
public:
    Cobscrollbar() : Cobjects(20, 0) {}
    Cobjects* clone() const override;
};

class Cobslidebar : public Cobjects {
public:
    Cobslidebar() : Cobjects(21, 0) {}
    Cobjects* clone() const override;
};
