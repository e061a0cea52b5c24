#pragma once
// Pages of a laid-out report, as data: positioned texts, lines and pictures in millimetres.
// (Filled in by the report engine.)
namespace pd::report {
class Document;
}
