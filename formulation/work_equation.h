// Last stage of the programme: the work equation, the objective minimised, and the extra row
// of glued joints.
#pragma once

#include "formulation/formulate_lp.h"

namespace tavo {

// Builds the objective in lp_row_x: for every mechanism column the work of the blocks' dead
// loads (self-weight, vertical fill load, horizontal fill force) and, in a finite-strength
// analysis by Crisfield's method, the crushing term of each crushed joint; the fill elements'
// columns get their horizontal fill forces and the spandrel nodes their fill. Divides the
// structural entries by 1000 and stores the row as the objective (right-hand side 0). When the
// extra row exists, leaves it in lp_row_y: 1000 in the columns of glued joints held by their
// flags and in the spandrel nodes' columns. The live loads do not enter: the load-case rows
// normalise their work, so the minimum is the collapse load factor.
void build_work_equation(ProgrammeFrame& frame);

}  // namespace tavo
