/*
 * Defines the single postVariables record, starting from its in-class defaults.
 */
#include "post/post_variables.h"

PostVariables postVariables;
