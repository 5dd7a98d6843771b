// The daily servicing of the world's loans: totals, interest, instalments under each loan's
// payment calendar, arrears, and at a loan's end repayment, roll-over or default.
#include "nation/loan_servicing.h"

#include <algorithm>
#include <vector>

#include "core/calendar.h"
#include "world/commands.h"
#include "world/world.h"
#include "world/loans.h"
#include "nation/news.h"
#include "nation/region_ops.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "platform/floatmode.h"

namespace {

// Turns a yearly rate into a day's share, also in leap years. A defaulted loan's principal is
// spread over 365 daily instalments by the same factor.
constexpr float kPerDay = 1.0f / 365.0f;

struct Today {
    uint32_t day;
    int dayOfMonth;
    int monthLength;
    int dayOfYear;
    bool leap;
};

Today today(uint32_t day)
{
    Today t{};
    t.day = day;
    GameDate date{};
    makeDate(date, day);
    t.dayOfMonth = date.day;
    t.monthLength = daysInMonth(date);
    t.leap = isLeapYear(date);
    t.dayOfYear = dayOfYear(day);
    return t;
}

uint32_t whole(float value) { return uint32_t(plat::floatToInt(value)); }

// News of the walk, posted in order once the loans lock is released (posting may issue a
// command, and no command is issued under a leaf lock).
struct PendingNews {
    bool everyone;
    // The recipient, or for a broadcast the region the news is about.
    int region;
    int templateId;
    uint32_t numbers[4];
};
using NewsQueue = std::vector<PendingNews>;

void post(NewsQueue& news, int recipient, int templateId, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0)
{
    news.push_back({false, recipient, templateId, {a, b, c, d}});
}

void broadcast(NewsQueue& news, int subject, int templateId, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0)
{
    news.push_back({true, subject, templateId, {a, b, c, d}});
}

void deliver(World& world, const NewsQueue& news)
{
    for (const PendingNews& n : news) {
        if (n.everyone) {
            const int templates[4] = {n.templateId, n.templateId, n.templateId, n.templateId};
            broadcastNews(world, n.region, templates, n.numbers);
        } else {
            postNewsToRegion(world, n.region, n.region, n.templateId, nullptr, n.numbers, 0, false);
        }
    }
}

// Returns a reference, so the caller's additions and subtractions change the region's stock or
// treasury directly. The product indexes the array unchecked here; partiesGone must have ruled out
// a bad one first.
float& holding(Region& region, const CLoans& loan)
{
    return (loan.flags & kLoanGoods) ? region.products[loan.product].stock : region.treasury;
}

// Closes the loans whose parties have left the game, and goods loans of no product.
bool partiesGone(const Region* borrower, const Region* lender, const CLoans& loan)
{
    if (!borrower || !lender || !borrower->isLive() || !lender->isLive())
        return true;
    return (loan.flags & kLoanGoods) && loan.product >= kProductCount;
}

void serviceLoan(World& world, NewsQueue& news, CLoans& loan, const Today& t, float prime)
{
    Region* b = world.region(loan.borrower);
    Region* k = world.region(loan.counterparty);
    if (partiesGone(b, k, loan)) {
        loan.state = kLoanClosed;
        return;
    }
    const bool goods = (loan.flags & kLoanGoods) != 0;

    // These totals take the principal as it stands before today's instalment or settlement.
    k->loansLentToday += loan.principal;
    if (loan.state == kLoanRepaidAtEnd)
        b->debtRepaidAtEnd += loan.principal;
    else
        b->debtRollingOver += loan.principal;

    if (!goods) {
        // The sign of the rate carries its meaning: a positive rate is fixed, while zero or a
        // negative one is a margin over prime. With prime 0.05, a rate of -0.02 gives 0.05 + 0.02
        // = 0.07.
        const float r = loan.rate > 0.0f ? loan.rate : prime - loan.rate;
        float interest = 0.0f;
        if (loan.flags & kLoanInterestOnPrincipal)
            interest = loan.principal * r * kPerDay;
        if (loan.arrears != 0.0f)
            interest += r * loan.arrears * kPerDay;
        // Interest is only added to both regions' sums for the day here; this step moves no
        // treasury money and adds nothing to the arrears.
        b->interestPaidToday += interest;
        k->interestReceivedToday += interest;
    }

    bool due = false;
    switch (loan.schedule) {
    case 0:
    case kLoanDaily: due = true; break;
    // Payment days run from 1 to 7: day number 4 gives 6 % 7 + 1 = 7, and day 5 gives 7 % 7 + 1 =
    // 1.
    case kLoanWeekly: due = loan.paymentDay == (t.day + 2) % 7 + 1; break;
    case kLoanMonthly:
        // A payment day past the month's end falls on its last day, so day 31 is due on the 30th
        // of a 30-day month.
        due = loan.paymentDay == t.dayOfMonth || (t.monthLength < loan.paymentDay && t.dayOfMonth == t.monthLength);
        break;
    case kLoanYearly: {
        // Later payment days keep their ordinary-year numbers in a leap year: day 100 then matches
        // payment day 99.
        const int correction = (t.leap && t.dayOfYear >= 61) ? 1 : 0;
        due = int(loan.paymentDay) == t.dayOfYear - correction;
        break;
    }
    default: break;
    }

    bool instalmentsRanOut = false;
    if (due) {
        float& from = holding(*b, loan);
        // A negative balance counts as nothing to pay with, so the amount moved never drops below
        // zero.
        const float avail = std::max(from, 0.0f);
        float pay = loan.instalment;
        if (loan.flags & kLoanInstalmentsRepayPrincipal) {
            // The last instalment is capped at what is left. The principal falls by the full
            // payment even if the borrower can't meet it, because the unpaid part goes into the
            // arrears below.
            pay = std::min(loan.instalment, loan.principal);
            loan.principal -= pay;
        }
        float moved;
        if (pay <= avail) {
            float extra = 0.0f;
            if (loan.arrears > 0.0f) {
                // At most one further instalment goes toward the arrears. With an instalment of
                // 100, 250 available and arrears of 80, extra is 80 and 180 moves in all.
                extra = std::min({loan.instalment, avail - pay, loan.arrears});
                loan.arrears -= extra;
            }
            moved = pay + extra;
        } else {
            // The borrower pays what it has: with 100 due and 30 available, 30 moves and 70 joins
            // the arrears.
            const float shortfall = pay - avail;
            loan.arrears += shortfall;
            moved = avail;
            const int bi = b->index, ki = k->index;
            if (!goods) {
                broadcast(news, bi, 409, uint32_t(bi), uint32_t(ki));
                broadcast(news, bi, 410, uint32_t(bi), uint32_t(ki), whole(loan.arrears));
                post(news, bi, 254, uint32_t(ki), whole(loan.arrears));
                post(news, ki, 123, uint32_t(bi), whole(loan.arrears));
                b->creditrating = b->creditrating * 0.98f;
                b->missedPaymentsToday += shortfall;
            } else {
                broadcast(news, bi, 411, uint32_t(bi), loan.product, uint32_t(ki));
                broadcast(news, bi, 412, uint32_t(bi), loan.product, whole(shortfall), uint32_t(ki));
                post(news, bi, 278, loan.product);
                post(news, ki, 138, uint32_t(bi), loan.product);
            }
        }
        from -= moved;
        holding(*k, loan) += moved;
        // A count of 0 means the loan isn't limited by instalments, so only a step from 1 to 0
        // ends it. Missed instalments count down too.
        if (loan.instalmentsLeft > 0) {
            loan.instalmentsLeft = int16_t(loan.instalmentsLeft - 1);
            instalmentsRanOut = loan.instalmentsLeft == 0;
        }
    }

    bool ends = loan.endDay == t.day || instalmentsRanOut;
    // Arrears keep a loan alive after its principal is gone: the regular payment is then 0, and
    // each due day only works the arrears down.
    if ((loan.flags & kLoanInstalmentsRepayPrincipal) && loan.principal < 1.0f && loan.arrears < 1.0f)
        ends = true;
    if (!ends)
        return;

    if (loan.state == kLoanOpen || loan.state == kLoanRollsOver) {
        // A quoted rate of 50% or more cuts the renewal to one year; the rate is then asked again
        // for the term finally chosen.
        if (b->loanRate(world, int(loan.termYears) * 12) >= 0.5f && loan.termYears > 1)
            loan.termYears = 1;
        loan.principal += loan.arrears;
        loan.arrears = 0.0f;
        GameDate end{};
        makeDate(end, t.day);
        addMonthsLong(end, uint32_t(loan.termYears) * 12u);
        loan.endDay = end.dayNumber;
        loan.rate = b->loanRate(world, int(loan.termYears) * 12);
        post(news, b->index, 325, loan.termYears, whole(loan.principal), whole(loan.rate * 100.0f));
        return;
    }

    loan.principal += loan.arrears;
    loan.arrears = 0.0f;
    float& from = holding(*b, loan);
    const float avail = std::max(from, 0.0f);
    // Settlement is all or nothing, with no partial payment. Region 0 settles even when that takes
    // its balance below zero.
    if (loan.principal <= avail || b->index == 0) {
        from -= loan.principal;
        holding(*k, loan) += loan.principal;
        if (!goods && k->index == 0)
            post(news, b->index, kNewsMarketLoanPaid, b->index, floatWord(loan.principal));
        loan.state = kLoanClosed;
        loan.principal = 0.0f;
        return;
    }
    b->creditrating = b->creditrating * 0.95f;
    // Default turns the debt into daily repayment over about a year: 3650 owed gives 10 a day.
    // With no end day and no instalment count, the loan then ends once principal and arrears are
    // both below 1.
    loan.flags |= kLoanInterestOnPrincipal | kLoanInstalmentsRepayPrincipal;
    loan.instalmentsLeft = 0;
    loan.state = kLoanRepaidAtEnd;
    loan.schedule = kLoanDaily;
    loan.paymentDay = 1;
    loan.instalment = loan.principal * kPerDay;
    loan.endDay = 0;
    loan.startDay = t.day;
    // Adds prime to the effective rate while keeping the sign's meaning: with prime 0.05, -0.02
    // becomes -0.07, which is charged as 0.12.
    loan.rate = loan.rate <= 0.0f ? loan.rate - prime : loan.rate + prime;
    post(news, b->index, 109, whole(loan.principal), whole(loan.instalment));
    broadcast(news, b->index, 413, b->index, floatWord(loan.principal));
}

} // namespace

void serviceLoansDaily(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    // Without a market prime is 0, so a margin loan is charged its margin alone.
    const float prime = market ? market->primerate : 0.0f;
    const Today t = today(world.state.currentDay);
    NewsQueue news;
    {
        // The loan commands append from the issuing thread: walk under the loans lock.
        plat::Lock hold(world.loansLock);
        // Closed loans stay in the list and are skipped, so servicing never unlinks an item during
        // the walk.
        for (CLListItem* item = world.loans.first; item; item = item->next) {
            CLoans& loan = *static_cast<CLoans*>(item);
            if (loan.state != kLoanClosed)
                serviceLoan(world, news, loan, t, prime);
        }
    }
    deliver(world, news);
}
