#pragma once

// Sets up the application (settings, translations, look) and runs it to the end.
int runShelfwick(int argc, char** argv);
