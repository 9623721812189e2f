// The hourglass cursor for as long as an object of this class lives: long
// operations show it and get the default cursor back on every way out.
#pragma once

class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};
