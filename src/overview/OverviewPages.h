#pragma once

// The class overview's pages, laid out once for the window, the PDF and the printer: the
// lesson of one day, the attributes the class needs longest for, each pupil against the
// class per attribute, each pupil's progress, and the data problems.

#include "overview/ClassFigures.h"
#include "platform/pages/Page.h"

#include <string>
#include <vector>

namespace pestrol {

struct OverviewRequest {
    std::wstring heading;  // above every page
    OverviewFilter filter;  // the period and pupil the figure pages cover
    CivilDate lessonDay;  // the lesson page's day
    PupilOrder order = PupilOrder::ClassList;  // of the lesson, the grid and the progress
};

// A pupil's name on the lesson, grid and progress pages is a hotspot with this code plus
// the pupil's place in PupilsOf(all the class's attempts); above the window's key codes.
constexpr int kFirstPupilCode = 0x10000;

// The sections in page order.
enum class OverviewSection { Lesson, HardAttributes, Grid, Progress, Problems };

PageSet OverviewPages(const ClassData& data, const OverviewRequest& request);

// "1:05" for seconds, "12,3" for milliseconds as seconds with one decimal, as Russian
// readers write them.
std::wstring MinutesText(double seconds);
std::wstring SecondsText(double milliseconds);

}  // namespace pestrol
