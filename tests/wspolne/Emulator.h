#pragma once
// The tests use the one implementation the program ships.
#include "demo/EmulatorCentrali.h"
