#pragma once
// A serial number read from a slip's barcode at the pickup desk.
#include <QString>

namespace pd::pickup {

class GetPage;

// Shows the job of the scanned serial number exactly as choosing it in the serial-number list
// does, and then moves on as the Enter that ends the scan would there: to the money received,
// or to the pickup button for a credit customer's job. A job taken in at another desk since the
// login joins the lists first. A number that is not an open job is explained, and nothing on
// the page changes.
void showScannedJob(GetPage& page, const QString& serialNumber);

// What the operator is told about a scanned number that is not an open job.
QString scannedJobNotOpenMessage(const QString& serialNumber, bool pickedUp);

}  // namespace pd::pickup
