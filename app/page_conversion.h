// How the search turns a fetched page into GBK: converted exactly once,
// by what is known about the page, never twice and never by a guess where
// a declaration says more. The decision is apart from the conversion, so
// the conversion's mechanics can change without touching it.
#ifndef ZARVO_APP_PAGE_CONVERSION_H_
#define ZARVO_APP_PAGE_CONVERSION_H_

#include <cstddef>

#include "text/byte_buffer.h"
#include "text/text_value.h"

namespace zarvo {

// What to do with a fetched page before it is scraped.
enum class PageConversion {
  kUseAsIs,          // it is GBK already: converted by the fetch, or sent so
  kConvertFromUtf8,  // it is UTF-8: convert it to GBK once
};

// A <meta> charset counts when its tag starts within this many bytes of
// the page (as far as browsers look for one).
inline constexpr size_t kMetaCharsetSearchBytes = 1024;

// ChoosePageConversion()
//
// What to do with `body`, as FetchPage returned it, given `rawHeaders`, the
// raw headers of the answer it came with. The first rule that applies:
//
//   1. The fetch has converted it (DeclaresUtf8Charset: "charset=utf-8"
//      exactly, in the headers, or in the first 499 bytes while the headers
//      name no other charset): kUseAsIs, whatever its bytes, so a page is
//      never converted twice.
//   2. It declares its charset: in the Content-Type header line (the last
//      that names one: HeaderCharset), or else in a <meta> tag that starts
//      within the first 1024 bytes. The name is read in any case, with or
//      without quotes (CharsetNamedIn).
//        gbk, gb2312, gb18030, x-gbk, cp936 and the other names of GBK:
//            kUseAsIs
//        utf-8, utf8: kConvertFromUtf8
//      A name of any other charset counts as no declaration.
//   3. Nothing declared: kConvertFromUtf8, unless the page has fewer errors
//      read as GBK than read as UTF-8 (GbkErrorCount, Utf8ErrorCount). A
//      tie goes to UTF-8, so a page that is valid UTF-8 is always UTF-8:
//      many UTF-8 words (电影, 高清, 字幕) are valid GBK too. A GBK page has
//      UTF-8 errors all over (的 is B5 C4, a stray continuation byte).
//
// A UTF-8 page with a stray byte or a character cut short is still UTF-8
// by rules 2 and 3 (it has even more GBK errors), so the damage stays one
// '?' where the bad bytes are.
//
// Examples (headers abbreviated):
//   "Content-Type: text/html; charset=utf-8", any body      kUseAsIs
//   "Content-Type: text/html; charset=GBK", any body        kUseAsIs
//     (even one with "<script charset=utf-8 ...>" near its top)
//   "Content-Type: text/html; charset=UTF-8", any body      kConvertFromUtf8
//   "Content-Type: text/html", body "<meta charset=\"gb2312\">…"
//                                                          kUseAsIs
//   no charset, body "<td>电影</td>" in UTF-8 (0 errors either way)
//                                                          kConvertFromUtf8
//   no charset, body "<td>的</td>" in GBK (2 UTF-8 errors, 0 GBK errors)
//                                                          kUseAsIs
//   no charset, body "<td>中文\xE4</td>" in UTF-8, cut short (1 error
//   either way: a tie)                                     kConvertFromUtf8
PageConversion ChoosePageConversion(const ByteBuffer& body, const Text& rawHeaders);

}  // namespace zarvo

#endif  // ZARVO_APP_PAGE_CONVERSION_H_
