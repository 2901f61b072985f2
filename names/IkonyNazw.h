#pragma once
// The pictures of the names window's buttons, drawn at run time.

#include <QIcon>

QIcon IkonaOdczytu();     // an opening folder
QIcon IkonaZapisu();      // a diskette
QIcon IkonaZatrzymania(); // a stop sign
QIcon IkonaWyjscia();     // a door with an arrow leaving it
