// The hourglass cursor for as long as an object of this class lives: long
// operations show it and get the default cursor back on every way out.
// They nest: the default cursor comes back when the last one ends (a
// download's wait inside a batch's).
#pragma once

class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};
