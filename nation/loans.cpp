// Loans from the world money market: credit limit, loan rate and the take and repay commands.
#include "world/loans.h"

#include <cmath>

#include "core/calendar.h"
#include "world/commands.h"
#include "world/world.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "world/session_state.h"
#include "world/run_tally.h"

namespace {

constexpr int kNewsLoanTaken = 323;
// The longest term the take-loan command accepts, in months.
constexpr uint32_t kMaxLoanTermMonths = 1200;

float primeRate(const World& world)
{
    const WorldMarket* market = worldMarketOf(const_cast<World&>(world));
    return market ? market->primerate : 0.0f;
}

// Ends a simulated run of a loan command: one edit fewer in flight, and with none left the
// simulated block goes over the immediate one. The counter belongs to the command-queue
// lock (immediate runs raise it on other threads).
void settleSimulatedEdit(World& world, Region& region)
{
    plat::Lock queueLock(world.commandQueueLock);
    region.finishSimulatedEdit();
}

} // namespace

float Region::creditLimit() const
{
    float limit = creditrating * worldintegrity * diplomaticRating * gdp * 0.005f;
    if (limit > 0.0f)
        limit = limit * (2.0f * gdp - otherDebt - loanDebt) / gdp;
    return limit >= 0.0f ? limit : 0.0f;
}

float Region::loanRate(const World& world, int termMonths) const
{
    const float prime = primeRate(world);
    const float cr = creditrating;
    float debt = loanDebt + otherDebt;
    if (treasury < 0.0f)
        debt = debt + treasury;
    // A region without a product has no debt ratio: it borrows at the base rate.
    const float ratio = gdp != 0.0f ? 3.0f * debt / gdp : 0.0f;
    const float base = (1.0f + ratio) * prime;
    const float income = simulated.incomeTotal, expense = simulated.expenseTotal;
    float rate;
    if (income <= 0.0f)
        rate = base * 5.0f;
    else if (income < expense)
        rate = base * std::sqrt(expense / income);
    else
        rate = base;
    const float m = float(termMonths);
    if (cr >= 1.0f)
        rate = rate * (2.0f - cr);
    else
        rate = rate * (1.0f + (m - cr * m) * 0.083333336f);
    if (rate > 0.01f) {
    } else {
        rate = 0.01f;
    }
    const float cap = cr >= 0.2f ? prime + 0.3f : 0.5f - cr + prime;
    return rate < cap ? rate : cap;
}

bool Region::loanOffered(const World& world, uint32_t blockFlags) const
{
    return !(blockFlags & (kBlockRepaymentRequested | kBlockLoanTakenToday)) && loanRate(world, 12) < 0.5f &&
           creditrating > 0.1f && creditLimit() >= 10000000.0f && world.setup.head.initialfunds != 0;
}

void Region::takeLoan(World& world, int flag, uint32_t loanId, uint32_t termMonths)
{
    if (flag == 0) {
        immediate.flags |= kBlockLoanRequested | kBlockLoanTakenToday;
        return;
    }
    // The term comes from a command: outside 1..1200 months no loan is made. A person's
    // region borrows only what the treasury page offers it (a command from a peer or a
    // script included): one loan a day, while the market lends; the computer players make
    // their own checks before they borrow.
    const bool offered = status != kRegionHuman || loanOffered(world, simulated.flags);
    if (offered && termMonths >= 1 && termMonths <= kMaxLoanTermMonths) {
        auto* loan = new CLoans();
        loan->state = kLoanOpen;
        loan->loanNumber = loanCounter;
        loanCounter = uint16_t(loanCounter + 1);
        loan->loanId = loanId;
        loan->startDay = world.state.currentDay;
        loan->flags = kLoanInterestOnPrincipal;
        loan->borrower = index;
        loan->counterparty = 0;
        loan->schedule = kLoanMonthly;
        GameDate date{};
        makeDate(date, world.state.currentDay);
        loan->paymentDay = date.day;
        addMonthsLong(date, termMonths);
        loan->endDay = date.dayNumber;
        loan->principal = creditLimit();
        loan->rate = loanRate(world, int(termMonths));
        loan->termYears = uint8_t(termMonths / 12);
        const float principal = loan->principal;
        const uint32_t years = loan->termYears;
        {
            plat::Lock hold(world.loansLock);
            CLListItem::addtail(world.loans, loan);
        }
        treasury += principal;
        loanDebt += principal;
        ++runTally().loansTaken;
        creditrating = creditrating * 0.99f;
        const uint32_t numbers[4] = {years, index, floatWord(principal), 0};
        const int templates[4] = {kNewsLoanTaken, kNewsLoanTaken, kNewsLoanTaken, kNewsLoanTaken};
        broadcastNews(world, index, templates, numbers);
    }
    if (world.state.localRegion == index)
        sessionState().requestRefresh();
    immediate.flags &= ~kBlockLoanRequested;
    simulated.flags |= kBlockLoanTakenToday;
    settleSimulatedEdit(world, *this);
}

bool Region::repayLoan(World& world, int flag, uint32_t loanId)
{
    if (flag == 0) {
        immediate.flags |= kBlockRepaymentRequested;
        return false;
    }
    bool repaid = false;
    if (loanId != 0) {
        plat::Lock hold(world.loansLock);
        CLoans* loan = world.findLoanById(loanId);
        // Only the borrower repays its own loan.
        if (loan && loan->borrower == index && repayableAtOnce(*loan) && treasury >= loan->principal) {
            treasury -= loan->principal;
            loanDebt -= loan->principal;
            if (loanDebt < 0.0f)
                loanDebt = 0.0f;
            creditrating = creditrating * 1.01f;
            loan->state = kLoanClosed;
            loan->principal = 0.0f;
            repaid = true;
        }
    }
    if (world.state.localRegion == index)
        sessionState().requestRefresh();
    immediate.flags &= ~kBlockRepaymentRequested;
    settleSimulatedEdit(world, *this);
    return repaid;
}
