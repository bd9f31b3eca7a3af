#pragma once

#include "simhttprequest.h"
#include "simsoaprequest.h"

#include <QString>

// What a strict server checks beyond well-formed SOAP: the HTTP method and
// headers, the method namespace, the endpoint, the arguments' names, order,
// types and values. Each check answers an empty text, or why it refuses.
class SimSoapRequestChecker
{
public:
    static QString checkHttp(const SimHttpRequest &request);
    static QString checkCall(const SimSoapRequest &call, const QString &path,
                             const QString &serviceNamespace);
    static bool isInt(const QString &value);
};
