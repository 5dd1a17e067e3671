/*
 * Hands the arguments to runShelfwick() and returns its result as the exit code.
 */
#include "shared/Application.h"

int main(int argc, char** argv)
{
    return runShelfwick(argc, argv);
}
