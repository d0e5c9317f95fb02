// A clock the test moves by hand; Sleep advances it and records the sleeps.
#pragma once

#include <vector>

#include "app/time_source.h"

class FakeClock : public CClock {
public:
    OrvDword now = 1000;
    std::vector<OrvDword> sleeps;

    OrvDword Now() override { return now; }
    void Sleep(OrvDword ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
};
