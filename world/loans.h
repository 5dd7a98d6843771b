// The loan item of the world's loans list and its stored fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/lists.h"

// Loan states.
constexpr uint8_t kLoanRepaidAtEnd = 0;
constexpr uint8_t kLoanOpen = 1;
constexpr uint8_t kLoanRollsOver = 2;
constexpr uint8_t kLoanClosed = 255;

// Payment schedules.
constexpr uint8_t kLoanDaily = 1;     // 0 is also daily (or a single payment)
constexpr uint8_t kLoanWeekly = 2;
constexpr uint8_t kLoanMonthly = 3;
constexpr uint8_t kLoanYearly = 4;

// The news its borrower gets of a market loan paid back, with the numbers: the borrower and
// the sum (a float's bits).
constexpr int kNewsMarketLoanPaid = 415;

// Flag word bits.
constexpr uint32_t kLoanGoods = 0x1;                  // a product transfer
constexpr uint32_t kLoanInterestOnPrincipal = 0x4;
constexpr uint32_t kLoanInstalmentsRepayPrincipal = 0x8;

#pragma pack(push, 1)
// The loan's fields after the list links: bytes 12 to 63 of its 64-byte stored image.
struct LoanFields {
    uint8_t state;
    uint8_t borrower;            // paying region index
    uint8_t counterparty;        // region index; 0 = the world market
    uint8_t schedule;
    uint16_t loanNumber;         // the borrower's running counter
    uint16_t paymentDay;         // weekday 1..7, day of the month or day of the year (to 365)
    int16_t instalmentsLeft;
    uint8_t product;             // goods loans
    uint8_t termYears;
    uint32_t flags;
    float principal;
    float transferAmount;        // an offer's money item
    float instalment;
    float arrears;
    float rate;                  // yearly; 0 or below = prime rate plus a margin
    uint32_t startDay;
    uint32_t endDay;             // 0 = none
    uint32_t loanId;
    uint8_t multiInstalment;
    uint8_t reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(LoanFields) == 52);
static_assert(offsetof(LoanFields, paymentDay) == 6);
static_assert(offsetof(LoanFields, principal) == 16);
static_assert(offsetof(LoanFields, loanId) == 44);
constexpr size_t kLoanImageSize = 64;
constexpr size_t kLoanFieldsOffset = 12;
static_assert(kLoanFieldsOffset + sizeof(LoanFields) == kLoanImageSize);

// A loan in the world's loans list (guarded by the loans lock).
class CLoans : public CLListItem, public LoanFields {
public:
    CLoans() : LoanFields{} {}
    // Copies every field but the list links.
    void copyFields(const CLoans& other) { static_cast<LoanFields&>(*this) = other; }
};

// A debt: a principal owed that bears interest, a loan of the market (or one a region starts
// with) or an agreement whose payer defaulted. An agreement made by an offer bears none: each
// payment moves its amount, and it owes no principal.
inline bool isDebt(const CLoans& loan) { return (loan.flags & kLoanInterestOnPrincipal) != 0; }

// A loan its borrower can pay off at once (Region::repayLoan): open and owing a principal.
inline bool repayableAtOnce(const CLoans& loan) { return loan.state == kLoanOpen && loan.principal > 0.0f; }

// How long a loan the region took itself stays its own: the finance review pays back none
// younger, so that a loan a person takes is not repaid by the cabinet the same day.
constexpr uint32_t kLoanKeptDays = 30;

// A loan the borrower took itself (numbered by its loan counter as it was taken; the debts a
// region starts a game with carry no number) on `today` or fewer than `days` days before.
inline bool takenWithin(const CLoans& loan, uint32_t today, uint32_t days)
{
    return loan.loanNumber != 0 && loan.startDay <= today && today - loan.startDay < days;
}
