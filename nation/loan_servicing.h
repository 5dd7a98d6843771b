// The daily servicing of the loans list.
#pragma once

void serviceLoansDaily();
