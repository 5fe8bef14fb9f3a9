/*
 * Defines the one program-wide showVariables record, zero-initialised as a global.
 */
#include "view/show_variables.h"

ShowVariables showVariables;
