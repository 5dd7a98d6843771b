// Market loans (credit limit, rate, the take and repay commands) and the daily servicing of
// the loans list on a table of calendar days.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "core/calendar.h"
#include "nation/loan_servicing.h"
#include "nation/news.h"
#include "platform/files.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/loans.h"
#include "nation/world_market.h"
#include "tests/sim_fixture.h"
#include "tests/test_dates.h"

namespace {

// Both regions start as equal borrowers without debt, so a test need only change the figure it is
// about. With a rating of 1.0, a product of 1000, an income of 100 and a prime rate of 0.05, a
// one-year loan costs 0.05 and the credit limit is 10.
struct LoanWorld : SimWorld {
    LoanWorld() {
        worldMarketOf(*world)->primerate = 0.05f;
        world->state.turnCounter = 1;   // news is posted from the first turn on
        world->setup.head.initialfunds = 2;   // a game set up with loans
        for (int r = 1; r <= 2; ++r) {
            Region& g = region(r);
            g.creditrating = g.worldintegrity = g.diplomaticRating = 1.0f;
            g.gdp = 1000.0f;
            g.simulated.incomeTotal = g.simulated.expenseTotal = 100.0f;
        }
    }
    // The loans are allocated with new and handed to the world's list, so the list is emptied
    // here, while the base that holds the world still exists.
    ~LoanWorld() { clearList(world->loans); }

    // Appending at the tail keeps the list in the order in which a test adds its loans. The
    // returned reference stays usable after the loan is settled, because closing changes its state
    // and leaves it in the list.
    CLoans& addLoan(uint8_t borrower, uint8_t lender, uint8_t schedule, uint16_t payDay, float instalment) {
        auto* loan = new CLoans();
        loan->state = kLoanOpen;
        loan->borrower = borrower;
        loan->counterparty = lender;
        loan->schedule = schedule;
        loan->paymentDay = payDay;
        loan->instalment = instalment;
        loan->principal = 1000.0f;
        loan->rate = 0.05f;
        CLListItem::addtail(world->loans, loan);
        return *loan;
    }
    // A loan that is paid back whole on `endDay`.
    CLoans& addLoanEnding(uint8_t borrower, uint8_t lender, uint32_t endDay, float principal) {
        // A zero instalment due on the 20th keeps regular payments out of the way, so on the days
        // these tests use only the end of the term moves money.
        CLoans& loan = addLoan(borrower, lender, kLoanMonthly, 20, 0.0f);
        loan.state = kLoanRepaidAtEnd;
        loan.endDay = endDay;
        loan.principal = principal;
        return loan;
    }
};

} // namespace

// The rates can be followed by hand from the prime rate. No income multiplies 0.05 by 5 to 0.25.
// Over twelve months a rating of 0.5 gives 0.05 x 1.5 = 0.075 and one of 1.5 gives 0.05 x 0.5 =
// 0.025. A result under 0.01 is lifted to 0.01, while 0.2 x 5 = 1.0 is cut to 0.5.
TEST(Loans, RateFollowsDebtIncomeRatingAndItsBounds)
{
    struct Case {
        const char* what;
        // Debt counts net of the treasury and in proportion to the product: 200 owed with a
        // treasury of -100 leaves 100, so that row expects the same 0.065 as 100 owed with an
        // empty treasury. A product of 0 gives no proportion, and the debt then has no effect.
        float treasury, loanDebt, gdp, income, cr, prime;
        int months;
        float rate;
    } cases[] = {
        {"plain", 0, 0, 1000, 100, 1.0f, 0.05f, 12, 0.05f},
        {"no income pays five times", 0, 0, 1000, 0, 1.0f, 0.05f, 12, 0.25f},
        {"rating below one grows with the term", 0, 0, 1000, 100, 0.5f, 0.05f, 12, 0.075f},
        {"rating above one lowers it", 0, 0, 1000, 100, 1.5f, 0.05f, 12, 0.025f},
        {"debt raises the base", 0, 100, 1000, 100, 1.0f, 0.05f, 12, 0.065f},
        {"a negative treasury lowers the debt", -100, 200, 1000, 100, 1.0f, 0.05f, 12, 0.065f},
        {"floor", 0, 0, 1000, 100, 1.0f, 0.001f, 12, 0.01f},
        {"cap above a rating of 0.2", 0, 0, 1000, 0, 1.0f, 0.2f, 12, 0.5f},
        {"the cap rises as the rating falls", 0, 0, 1000, 0, 0.1f, 0.05f, 12, 0.45f},
        {"no product: the base rate", 0, 100, 0, 100, 1.0f, 0.05f, 12, 0.05f},
    };
    for (const Case& c : cases) {
        LoanWorld f;
        // This has to follow the construction of the fixture, which sets the prime rate to 0.05
        // itself.
        worldMarketOf(*f.world)->primerate = c.prime;
        Region& r = f.region(1);
        r.treasury = c.treasury;
        r.loanDebt = c.loanDebt;
        r.gdp = c.gdp;
        r.simulated.incomeTotal = c.income;
        r.creditrating = c.cr;
        EXPECT_NEAR(r.loanRate(*f.world, c.months), c.rate, 1e-5f) << c.what;
    }
}

// The limit is 5 x (twice the product - debt) / 1000. With a product of 1000 and a debt of 1500
// that is 5 x 500 / 1000 = 2.5; a debt of 3000 makes the bracket negative, and the result is held
// at zero.
TEST(Loans, CreditLimitShrinksWithDebtAndNeverGoesBelowZero)
{
    LoanWorld f;
    Region& r = f.region(1);
    EXPECT_FLOAT_EQ(r.creditLimit(), 10.0f);   // 5 x (2000 - 0) / 1000
    r.loanDebt = 1500.0f;
    EXPECT_FLOAT_EQ(r.creditLimit(), 2.5f);
    r.loanDebt = 3000.0f;
    EXPECT_EQ(r.creditLimit(), 0.0f);
    r.gdp = 0.0f;
    EXPECT_EQ(r.creditLimit(), 0.0f);
}

// Region 2 is used because the person's region would be refused here: a product of 1000 gives a
// limit of 10, far below the 10,000,000 that region needs before a loan is offered.
TEST(Loans, TakeThenRepayTwice)
{
    LoanWorld f;
    f.world->state.currentDay = dayOf(2000, 1, 31);
    Region& r = f.region(2);
    r.loanCounter = 4;
    r.editsInFlight = 0;
    // The second argument selects the run: 0 is the immediate one, which sets a flag and creates
    // nothing, and 1 is the simulated one, which makes the loan.
    r.takeLoan(*f.world, 0, 0x01000007, 24);
    EXPECT_EQ(f.world->loans.count, 0) << "the immediate run only marks the request";
    EXPECT_TRUE(r.immediate.flags & kBlockLoanRequested);
    r.editsInFlight = 1;
    r.takeLoan(*f.world, 1, 0x01000007, 24);
    ASSERT_EQ(f.world->loans.count, 1);
    const CLoans& loan = *static_cast<CLoans*>(f.world->loans.first);
    EXPECT_EQ(loan.loanId, 0x01000007u);
    // The loan takes the counter's value from before the call, and the counter then moves on, so
    // loan 4 leaves it at 5.
    EXPECT_EQ(loan.loanNumber, 4);
    EXPECT_EQ(r.loanCounter, 5);
    // The 24 months become two years. The payment day and the end day both come from the current
    // date, 31 January 2000.
    EXPECT_EQ(loan.termYears, 2);
    EXPECT_EQ(loan.paymentDay, 31);
    EXPECT_EQ(loan.endDay, dayOf(2002, 1, 31));
    // The sum lent is the whole credit limit, 5 x 2000 / 1000 = 10. It shows up alike in the
    // treasury and in the debt, and borrowing costs the region a hundredth of its rating.
    EXPECT_FLOAT_EQ(loan.principal, 10.0f);
    EXPECT_FLOAT_EQ(r.treasury, 10.0f);
    EXPECT_FLOAT_EQ(r.loanDebt, 10.0f);
    EXPECT_FLOAT_EQ(r.creditrating, 0.99f);
    EXPECT_FALSE(r.immediate.flags & kBlockLoanRequested) << "the simulated block went over the immediate one";
    EXPECT_TRUE(r.simulated.flags & kBlockLoanTakenToday);

    // Another region cannot repay it.
    f.region(1).treasury = 100.0f;
    // Region 1 has more than enough money for the 10 owed, so what stops the repayment is that the
    // loan belongs to another region.
    f.region(1).repayLoan(*f.world, 1, 0x01000007);
    EXPECT_EQ(loan.state, kLoanOpen);
    EXPECT_FLOAT_EQ(f.region(1).treasury, 100.0f);

    r.treasury = 50.0f;
    r.repayLoan(*f.world, 1, 0x01000007);
    EXPECT_EQ(loan.state, kLoanClosed);
    EXPECT_FLOAT_EQ(r.treasury, 40.0f);
    EXPECT_EQ(r.loanDebt, 0.0f);
    r.repayLoan(*f.world, 1, 0x01000007);
    EXPECT_FLOAT_EQ(r.treasury, 40.0f) << "the second repayment changes nothing";
    // The rating rises by a hundredth once, to 0.99 x 1.01 = 0.9999. Had the second call counted,
    // there would be another factor of 1.01.
    EXPECT_FLOAT_EQ(r.creditrating, 0.99f * 1.01f);
}

// A person's region borrows what the treasury page offers: a second loan the same day, or one
// the market would not lend, changes nothing (the command still completes its bookkeeping),
// whoever sends the command.
TEST(Loans, PersonsRegionTakesOnlyTheLoanOnOffer)
{
    // Each refused row breaks one condition of the offer. A product of 0.9e9 gives a limit of 5 x
    // 1.8e9 / 1000 = 9,000,000, just under the bound, while 1.0e10 gives 100,000,000. The row with
    // the poor rating has a larger product, so that the limit is not what refuses it.
    struct Case {
        const char* what;
        float gdp, rating, prime;
        uint8_t funds;
        int loans;
    } cases[] = {
        {"on offer", 1.0e10f, 1.0f, 0.05f, 2, 1},
        {"credit limit below 10,000,000", 0.9e9f, 1.0f, 0.05f, 2, 0},
        {"credit rating of 0.1", 1.0e11f, 0.1f, 0.05f, 2, 0},
        {"a rate of 0.5 or more", 1.0e10f, 1.0f, 0.5f, 2, 0},
        {"a game without loans", 1.0e10f, 1.0f, 0.05f, 0, 0},
    };
    for (const Case& c : cases) {
        LoanWorld f;
        worldMarketOf(*f.world)->primerate = c.prime;
        Region& r = f.region(1);
        r.gdp = c.gdp;
        r.creditrating = c.rating;
        // The fixture sets up a game with loans, so the row without them has to overwrite this
        // value before the command runs.
        f.world->setup.head.initialfunds = c.funds;
        r.takeLoan(*f.world, 1, 0x01000001, 12);
        EXPECT_EQ(f.world->loans.count, c.loans) << c.what;
        EXPECT_FALSE(r.immediate.flags & kBlockLoanRequested) << c.what << ": the request is settled either way";
        EXPECT_EQ(r.treasury > 0.0f, c.loans == 1) << c.what;
    }

    LoanWorld f;
    Region& r = f.region(1);
    r.gdp = 1.0e10f;
    r.takeLoan(*f.world, 1, 0x01000001, 12);
    const float treasury = r.treasury;
    ASSERT_GT(treasury, 0.0f);
    EXPECT_FALSE(r.loanOffered(*f.world, r.immediate.flags)) << "the page's loan row hides once one is taken";
    // The new loan id rules out a refusal for a repeated id; what holds the loan back is that one
    // was taken the same day.
    r.takeLoan(*f.world, 1, 0x01000002, 12);
    EXPECT_EQ(f.world->loans.count, 1);
    EXPECT_FLOAT_EQ(r.treasury, treasury);
    // The next day's accounting offers a loan again.
    r.economyAccounting(*f.world);
    // The current day has not been moved, so it is the accounting run and not the date that brings
    // the offer back.
    EXPECT_TRUE(r.loanOffered(*f.world, r.immediate.flags));
}

TEST(Loans, TermOutsideItsRangeMakesNoLoan)
{
    LoanWorld f;
    for (uint32_t months : {0u, 5000u})
        f.region(1).takeLoan(*f.world, 1, 0x01000001, months);
    EXPECT_EQ(f.world->loans.count, 0);
}

// The bundled "Loan taken" mail comes at most once a day for the world's loans, but a loan of
// the player's own region is told even when another region's came first that day.
TEST(Loans, OurOwnLoanIsMailedAfterAnotherRegionsOnTheSameDay)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    // The options are global, so a copy is kept and put back at the end; otherwise later tests
    // would run with the defaults set here.
    const GameOptions kept = gGameOptions;
    gGameOptions.setDefaults();   // the mail filter a new player has
    LoanWorld f;
    gLoaderTargets = LoaderTargets{nullptr, nullptr, nullptr, &f.options, nullptr};
    ASSERT_EQ(openDataFile(".CSV", "NEWSITEMS"), S_OK);
    f.world->state.currentDay = dayOf(2031, 6, 3);
    for (int r : {1, 2})
        f.region(r).gdp = 1.0e10f;   // a loan on offer to the person's region
    // The loans mailed to the player, by the region each names.
    const auto loansMailed = [&f] {
        // The borrower is read from the second argument of each mail with template 323. Keeping
        // the order of the mails lets the checks show who was told first as well as how many were
        // sent.
        std::vector<uint32_t> borrowers;
        for (const CNewsList* n : f.news(1))
            if (n->templateId == 323)
                borrowers.push_back(n->args[1]);
        return borrowers;
    };
    f.region(2).takeLoan(*f.world, 1, 0x02000001, 12);
    f.region(1).takeLoan(*f.world, 1, 0x01000001, 12);
    // Region 2 may borrow twice in a day, unlike the person's region. The loan is made, which is
    // why the list holds three, but its mail is dropped because region 2's first loan already used
    // the day's turn.
    f.region(2).takeLoan(*f.world, 1, 0x02000002, 12);   // another region's second: held back
    EXPECT_EQ(f.world->loans.count, 3);
    EXPECT_EQ(loansMailed(), (std::vector<uint32_t>{2, 1}));
    // The next day the other region's loan is told again, and ours too.
    f.world->state.currentDay += 1;
    f.region(1).economyAccounting(*f.world);   // the day's accounting offers a loan again
    f.region(2).takeLoan(*f.world, 1, 0x02000003, 12);
    f.region(1).takeLoan(*f.world, 1, 0x01000002, 12);
    EXPECT_EQ(loansMailed(), (std::vector<uint32_t>{2, 1, 2, 1}));
    // The loader target points into the fixture's options, so it is cleared before the fixture
    // goes out of scope.
    gLoaderTargets = LoaderTargets{};
    gGameOptions = kept;
}

// A due instalment moves 10 from borrower to lender, so each row checks both treasuries: 90 and 10
// when it falls due, 100 and 0 when it does not.
TEST(LoanServicing, InstalmentsFallDueByTheirCalendar)
{
    struct Case {
        const char* what;
        uint8_t schedule;
        // For weekly rows 0xFFFF and 0xFFFE are markers, replaced below by the weekday of the test
        // date and by the one after it. Yearly rows count days as in a year without 29 February:
        // day 300 is 27 October in 2001, and it stays 27 October in 2000, when that date is the
        // 301st day.
        uint16_t payDay;
        int year, month, day;
        bool due;
    } cases[] = {
        {"daily", kLoanDaily, 0, 2001, 3, 3, true},
        {"weekly on its weekday", kLoanWeekly, 0xFFFF, 2001, 3, 3, true},
        {"weekly on another day", kLoanWeekly, 0xFFFE, 2001, 3, 3, false},
        {"monthly on its day", kLoanMonthly, 15, 2001, 3, 15, true},
        {"monthly on another day", kLoanMonthly, 15, 2001, 3, 16, false},
        {"day 31 on the last day of April", kLoanMonthly, 31, 2001, 4, 30, true},
        {"day 31 not before it", kLoanMonthly, 31, 2001, 4, 29, false},
        {"day 31 on 28 February", kLoanMonthly, 31, 2001, 2, 28, true},
        {"day 31 waits for 29 February in a leap year", kLoanMonthly, 31, 2000, 2, 28, false},
        {"day 31 on 29 February", kLoanMonthly, 31, 2000, 2, 29, true},
        {"yearly after day 255", kLoanYearly, 300, 2001, 10, 27, true},
        {"yearly keeps its date in a leap year", kLoanYearly, 300, 2000, 10, 27, true},
        {"yearly: not the day before", kLoanYearly, 300, 2000, 10, 26, false},
        {"yearly before March in a leap year", kLoanYearly, 59, 2000, 2, 28, true},
    };
    for (const Case& c : cases) {
        LoanWorld f;
        const uint32_t d = dayOf(c.year, c.month, c.day);
        f.world->state.currentDay = d;
        uint16_t payDay = c.payDay;
        // Weekdays run from 1 to 7. When (d + 2) % 7 is 6 the matching day is 7, and the day after
        // wraps round to 1.
        if (payDay == 0xFFFF)
            payDay = uint16_t((d + 2) % 7 + 1);
        else if (payDay == 0xFFFE)
            payDay = uint16_t((d + 3) % 7 + 1);
        f.addLoan(1, 2, c.schedule, payDay, 10.0f);
        f.region(1).treasury = 100.0f;
        serviceLoansDaily(*f.world);
        EXPECT_FLOAT_EQ(f.region(1).treasury, c.due ? 90.0f : 100.0f) << c.what;
        EXPECT_FLOAT_EQ(f.region(2).treasury, c.due ? 10.0f : 0.0f) << c.what;
    }
}

// The borrower starts with an empty treasury, so the first instalment of 10 is missed whole and
// becomes arrears.
TEST(LoanServicing, ArrearsAreRecordedAndMadeUpLater)
{
    LoanWorld f;
    f.addNewsTemplate(254);
    f.world->state.currentDay = dayOf(2001, 5, 1);
    CLoans& loan = f.addLoan(1, 2, kLoanDaily, 0, 10.0f);
    loan.flags = kLoanInterestOnPrincipal;
    serviceLoansDaily(*f.world);
    EXPECT_FLOAT_EQ(loan.arrears, 10.0f);
    EXPECT_FLOAT_EQ(f.region(1).creditrating, 0.98f);
    EXPECT_FLOAT_EQ(f.region(1).missedPaymentsToday, 10.0f);
    // A day's interest is 1000 x 0.05 / 365, about 0.137. It is entered in the day's figures but
    // not taken from the treasury, as the even 80 on the next day shows.
    EXPECT_NEAR(f.region(1).interestPaidToday, 1000.0f * 0.05f / 365.0f, 1e-4f);
    EXPECT_FLOAT_EQ(f.region(2).loansLentToday, 1000.0f);
    EXPECT_EQ(f.news(1).size(), 1u) << "the borrower hears of the missed payment";

    f.region(1).treasury = 100.0f;
    f.world->state.currentDay += 1;
    serviceLoansDaily(*f.world);
    EXPECT_EQ(loan.arrears, 0.0f);
    // The second day collects the arrears and the new instalment together: 100 - 10 - 10 = 80, and
    // the lender receives the 20.
    EXPECT_FLOAT_EQ(f.region(1).treasury, 80.0f);
    EXPECT_FLOAT_EQ(f.region(2).treasury, 20.0f);
}

// The instalment is counted in units of product 3. The borrower hands over the 4 it has and owes
// the other 6. The interest flag is set on purpose, to show that a goods loan books none.
TEST(LoanServicing, GoodsLoanMissesWithoutInterestOrRatingChange)
{
    LoanWorld f;
    f.world->state.currentDay = dayOf(2001, 5, 1);
    CLoans& loan = f.addLoan(1, 2, kLoanDaily, 0, 10.0f);
    loan.flags = kLoanGoods | kLoanInterestOnPrincipal;
    loan.product = 3;
    f.region(1).products[3].stock = 4.0f;
    serviceLoansDaily(*f.world);
    EXPECT_FLOAT_EQ(loan.arrears, 6.0f);
    EXPECT_EQ(f.region(1).products[3].stock, 0.0f);
    EXPECT_FLOAT_EQ(f.region(2).products[3].stock, 4.0f);
    EXPECT_FLOAT_EQ(f.region(1).creditrating, 1.0f);
    EXPECT_EQ(f.region(1).interestPaidToday, 0.0f);
}

// Three loans end on the same day. The one still open with the market is extended, while the two
// marked for repayment at the end are either paid or turned into a daily debt.
TEST(LoanServicing, EndOfTermRollsOverRepaysOrDefaults)
{
    LoanWorld f;
    const uint32_t d = dayOf(2001, 5, 1);
    f.world->state.currentDay = d;
    CLoans& rolls = f.addLoan(1, 0, kLoanMonthly, 20, 0.0f);
    rolls.endDay = d;
    rolls.termYears = 1;
    rolls.arrears = 30.0f;
    CLoans& repaid = f.addLoanEnding(2, 1, d, 50.0f);
    f.region(2).treasury = 100.0f;
    CLoans& defaults = f.addLoanEnding(1, 2, d, 1000.0f);
    f.region(1).treasury = 10.0f;
    serviceLoansDaily(*f.world);

    EXPECT_EQ(rolls.state, kLoanOpen);
    // The unpaid arrears are added to the sum owed, 1000 + 30 = 1030, and start again from zero
    // for the new year.
    EXPECT_FLOAT_EQ(rolls.principal, 1030.0f);
    EXPECT_EQ(rolls.arrears, 0.0f);
    EXPECT_EQ(rolls.endDay, dayOf(2002, 5, 1));
    EXPECT_FLOAT_EQ(rolls.rate, 0.05f) << "the rate for a year as it stood at the roll-over";

    EXPECT_EQ(repaid.state, kLoanClosed);
    EXPECT_FLOAT_EQ(f.region(2).treasury, 50.0f);
    // Region 1 had 10 and receives 50 from region 2. Its own debt of 1000 is beyond that, and a
    // default takes nothing: the 60 stays whole.
    EXPECT_FLOAT_EQ(f.region(1).treasury, 60.0f);

    EXPECT_EQ(defaults.state, kLoanRepaidAtEnd);
    EXPECT_EQ(defaults.schedule, kLoanDaily);
    EXPECT_EQ(defaults.flags & (kLoanInterestOnPrincipal | kLoanInstalmentsRepayPrincipal),
              kLoanInterestOnPrincipal | kLoanInstalmentsRepayPrincipal);
    // The defaulted sum is spread over a year of daily instalments, 1000 / 365 or about 2.74, at a
    // rate raised from 0.05 to 0.1.
    EXPECT_FLOAT_EQ(defaults.instalment, 1000.0f / 365.0f);
    EXPECT_EQ(defaults.endDay, 0u);
    EXPECT_FLOAT_EQ(defaults.rate, 0.1f);
    EXPECT_FLOAT_EQ(f.region(1).creditrating, 0.95f);
}

// A market loan paid back tells its borrower the sum, also one past the range of a whole
// 32-bit number (the bundled templates' own text).
TEST(LoanServicing, AMarketLoanPaidBackTellsItsSum)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    LoanWorld f;
    gLoaderTargets = LoaderTargets{nullptr, nullptr, nullptr, &f.options, nullptr};
    ASSERT_EQ(openDataFile(".CSV", "NEWSITEMS"), S_OK);
    const uint32_t d = dayOf(2031, 5, 10);
    f.world->state.currentDay = d;
    // The 6,000,000,000 lies above 4,294,967,295, the largest unsigned 32-bit number, so a sum
    // squeezed into one would show up wrong in the text.
    CLoans& loan = f.addLoanEnding(1, 0, d, 6.0e9f);
    f.region(1).treasury = 1.0e10f;
    serviceLoansDaily(*f.world);
    EXPECT_EQ(loan.state, kLoanClosed);
    EXPECT_FLOAT_EQ(f.region(1).treasury, 4.0e9f);
    int told = 0;
    for (const CNewsList* n : f.news(1)) {
        if (n->templateId != kNewsMarketLoanPaid)
            continue;
        ++told;
        // The text is composed afresh from the template id and the arguments alone, which shows
        // that these two are enough to carry the sum.
        CNewsList item;
        item.templateId = n->templateId;
        std::copy(std::begin(n->args), std::end(n->args), std::begin(item.args));
        CNewsList::composeText(*f.world, item);
        ASSERT_TRUE(item.body);
        EXPECT_NE(item.body->find("6,000 M"), std::string::npos) << *item.body;
    }
    // Without this count the test would pass when no such mail was posted at all, since the loop
    // would then check nothing.
    EXPECT_EQ(told, 1);
    gLoaderTargets = LoaderTargets{};
    clearNewsTemplates();
}

// The borrower has no money, so with a living lender this day would bring arrears of 10 and a
// mail, as in the arrears test. The template is registered so that an empty news list means
// nothing was posted, not that the template was absent.
TEST(LoanServicing, LoansOfPartiesThatLeftAreClosedQuietly)
{
    LoanWorld f;
    f.addNewsTemplate(254);
    f.world->state.currentDay = dayOf(2001, 5, 1);
    CLoans& loan = f.addLoan(1, 2, kLoanDaily, 0, 10.0f);
    f.region(2).status = kRegionEliminated;
    serviceLoansDaily(*f.world);
    EXPECT_EQ(loan.state, kLoanClosed);
    EXPECT_EQ(loan.arrears, 0.0f);
    EXPECT_TRUE(f.news(1).empty());
}
