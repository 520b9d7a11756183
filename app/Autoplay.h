#pragma once
// Autoplay for the program and its tools: the run of levels the bot plays
// (app/autoplay/ holds the bot: what it sees, what it plans, when it acts).
#include "app/autoplay/AutoplaySession.h"
