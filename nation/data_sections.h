// The text-database sections the region simulation owns.
#pragma once

// Registers the sections with the schema table (at start-up).
void registerNationSections();
