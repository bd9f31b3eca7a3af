#pragma once

#include <QString>

class QJsonObject;

// One injected fault: what it targets, what it does, and for how many
// matching requests.
//
// Text form (command line, scenario, in-process API):
//   TARGET:KIND[=VALUE][@COUNT]
// TARGET is a SOAP method name ("roqMovement"), a request path starting with
// "/" (a trailing "*" matches every path with that beginning) or "*" for every
// request. COUNT limits the fault to the first COUNT matching requests.
struct SimFault
{
    enum Kind {
        HttpStatus,   // http=STATUS       answer that HTTP status with a short text body
        SoapFault,    // fault[=TEXT]      SOAP Fault, HTTP 500
        NotXml,       // notxml            HTTP 200 with a body that is not XML
        NotEnvelope,  // notenvelope       HTTP 200 with XML that is not a SOAP envelope
        ServiceError, // error=CODE        service error element with that code
        Delay,        // delay=MS          answer normally after MS milliseconds
        SlowRate,     // rate=BPS          send the answer at BPS bytes per second
        Cut,          // cut=N             send the headers and N body bytes, then close
        WrongMd5,     // badmd5            resource descriptors carry a wrong md5
        Hang,         // hang              never answer
        Short,        // short=N           a complete answer of only the first N body bytes
        Long,         // long=N            the whole answer followed by N more bytes, all announced
        Stall,        // stall=N           the headers and N body bytes, then silence, connection kept
        Garbage       // garbage=N         HTTP 200 with N bytes of noise, no length announced
    };

    QString target;
    Kind kind = SoapFault;
    QString value;
    int count = -1;       // -1: every matching request

    // Parses the text form; on failure answers false and sets *error.
    static bool parse(const QString &rule, SimFault *fault, QString *error);
    // Reads {"target":..,"kind":..,"value":..,"count":..} or {"rule":".."}.
    static bool fromJson(const QJsonObject &object, SimFault *fault, QString *error);

    QString kindName() const;
    QString toRule() const;
    // True for the kinds that replace the answer; the others only shape it.
    bool replacesAnswer() const;
};
