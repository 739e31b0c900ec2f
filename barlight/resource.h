/*
 * Numbers the background bitmap for the code that loads it.
 */
#pragma once
#define IDB_BACKGROUND 145
