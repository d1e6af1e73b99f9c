// vardek-sim --replay FILE: plays a recorded match headless from its seed, settings and commands, checks
// every state hash it recorded, and prints one JSON object: frames, game seconds, each hash checked, the
// first game time whose hash differs (expected and found) or null, and wall seconds. Exit 0 when every
// hash agrees, 1 when one differs or the file cannot be used (then one line on stderr naming it and why).
#pragma once

int CheckReplayFile(const char* path);
