// Ellipses to arc polylines.
#pragma once

// The CONVERTELLIPSE command.
void CmdConvertEllipse();
