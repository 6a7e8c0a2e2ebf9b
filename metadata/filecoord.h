#pragma once

#include <QString>

// What the reader takes from one photo file. Every field starts empty.
class filecoord
{
public:
    QString latitude;
    QString longitude;
    QString notes;
    QString datetaken;
    QString keywords;
    QString artist;
    QString copyright;
};
