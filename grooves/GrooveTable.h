// Lookups in the constant groove table.
#pragma once

// Row index of the groove with this id, -1 when none.
int findGroove(int id);
// First row index of the genre, -1 when none.
int firstGrooveOfGenre(int genre);
