#pragma once

// Shared by the AdminServer tests: the services' paths, canned answers for a
// RecordingHttpServer and the movement step played without the window. Header-only.

#include "app/account.h"
#include "app/appcontext.h"
#include "app/workflow.h"
#include "recordinghttpserver.h"
#include "server/adminserver.h"
#include "testenvironment.h"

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

// Plays the movement step 4/710 without the window: sends the movement for the sponsor's
// role and moves on to 4/720, again each time an answer puts the workflow back at 4/710.
// True once every answer is handled; the position the last answer set stays for the test.
inline bool runMovementStep()
{
    const AppContext &context = appContext();
    Workflow *workflow = context.workflow;
    workflow->moveTo(4, 710);
    while (workflow->phase == 4 && workflow->step == 710) {
        context.adminServer->roqMovement(context.account->sponsorRole == 19 ? QStringLiteral("roq_taxi")
                                                                          : QStringLiteral("roq_par"));
        workflow->moveTo(4, 720);
        if (!QTest::qWaitFor([&] { return context.adminServer->soaprequests == 0; }, 5000))
            return false;
    }
    return true;
}

} // namespace AdminKit
