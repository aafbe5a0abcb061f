/*
 * Hands the whole run, and its exit code, to RunCaptureProgram.
 */
#include "captureprogram.h"

int main(int argc, char *argv[])
{
    return RunCaptureProgram(argc, argv);
}
