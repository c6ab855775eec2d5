/*
 * Hands the process to the start routine with automation off.
 */
#include "run.h"

int main() { tessaline::run(); }
