// Stand-ins for work that has not landed yet.
#pragma once

// Prints "\n<name> is not available yet." on the command line.
void NotAvailableYet(const char* name);
