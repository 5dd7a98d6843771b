// News texts: the argument texts by argument kind, the choice and filling of a template's
// format text, the world ranking list, the party-share lines and the readable offer report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CNewsList;
class World;
struct DipOffer;
struct DipOfferHalf;
struct NewsTemplate;

constexpr size_t kNewsArgTextSize = 40;    // at most 39 characters
constexpr size_t kNewsListTextSize = 1024;
constexpr size_t kNewsReportMargin = 64;   // the report stops this close to its limit

// The text of one numeric argument by its kind into a 40-byte buffer; an unknown kind or
// an index outside its list gives an empty text.
void newsArgumentText(World& world, uint8_t kind, uint32_t value, char (&text)[kNewsArgTextSize]);

// The format text of an item: the status-line text for a status-line item, else body
// variant (generator state mod 3), the first when that one is missing or empty. Never null.
const char* newsFormatText(const World& world, const NewsTemplate& tmpl, bool statusLine);

// The world ranking list (at most 12 lines) and a region's party-share lines.
std::string formatNewsPercentList(World& world);
std::string formatPercentLines(World& world, int region);

// The readable offer into buffer (limit bytes, terminated); returns its length. Lines are
// added whole and no more once the text comes within 64 bytes of the limit.
size_t formatNewsReport(World& world, const DipOffer& offer, char* buffer, size_t limit);
size_t formatNewsReportDetail(World& world, const DipOfferHalf& half, char* buffer, size_t limit);
// The report's last line: the expiry date, as standing or as expired.
std::string offerExpiryLine(const DipOffer& offer, bool expired);
// True for an offer's mail whose offer has expired (its expiry day is before today); its body,
// written while the offer stood, is made to say so.
bool markOfferMailExpired(World& world, CNewsList& item);
