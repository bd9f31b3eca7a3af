#pragma once

// Shared by the AdminServer tests: the services' paths, canned answers for a
// RecordingHttpServer, and holding the engine still. Header-only.

#include "app/appcontext.h"
#include "recordinghttpserver.h"
#include "server/adminserver.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"

#include <QByteArray>
#include <QString>
#include <QTest>

namespace AdminKit {

inline QString serviceNamespace()
{
    return QStringLiteral("http://ws.quorvel.com/webservices");
}

inline QByteArray devicePath()
{
    return QByteArrayLiteral("/people/ws/r/deviceservices/QuorvelZuServices");
}

inline QByteArray commonPath()
{
    return QByteArrayLiteral("/people/ws/r/commonServices");
}

// An answer envelope in the services' form; fields are written as given.
inline QByteArray answerEnvelope(const QByteArray &service, const QByteArray &fields)
{
    return QByteArrayLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                             "<SOAP-ENV:Body><ns1:answerResponse xmlns:ns1=\"http://ws.quorvel.com/webservices\">")
        + (service.isNull() ? QByteArray() : "<service>" + service + "</service>") + fields
        + QByteArrayLiteral("</ns1:answerResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

inline QByteArray httpAnswer(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The engine takes no step while a download is counted: the position an answer sets
// stays there for the test to read.
inline void holdEngine()
{
    appContext().workflow->pendingRequest = 1;
}

inline void releaseEngine()
{
    appContext().workflow->pendingRequest = 0;
}

// Runs the movement step 4/710; true once its answers are handled and the engine is back
// at the resting phase 6.
inline bool runMovementStep()
{
    const AppContext &context = appContext();
    appContext().workflow->moveTo(4, 710);
    context.window->runEngine();
    return QTest::qWaitFor([&] { return context.adminServer->soaprequests == 0 && appContext().workflow->phase == 6; }, 5000);
}

} // namespace AdminKit
