// The rows of captures a program ended in, as its next start finds them.
#pragma once

class Varnu_ExperimentDB;
class Westblot_ExperimentDB;

// Run at start, before any capture: removes the row of every unfinished
// gel/UV and western-blot capture that surely wrote no picture, and keeps
// every other row as it stands (the values the capture noted in it, under
// the name of the picture it was writing). Returns the rows removed.
int removeUnfinishedCaptureRows(Varnu_ExperimentDB& gel, Westblot_ExperimentDB& blot);
