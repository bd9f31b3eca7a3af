#pragma once

#include <QString>

// The owner's account as the services describe it and as the registration form fills it.
struct Account
{
    int userId = 0;
    QString accountLogin;
    // Kept in memory only: it signs the account links and never reaches a log.
    QString accountPassword;
    int accountRole = 0;
    int sponsorRole = 0;
    // What the pending customerInfos looks up: 1 the owner's account, 2 the sponsor; 0 otherwise.
    int registrationMode = 0;
    // Sent as lang_id with every request.
    int languageId = 2;
};
