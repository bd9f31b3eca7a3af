<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
<context>
    <name>AdminServer</name>
    <message>
        <source>Problème de connexion au serveur ou dans le traitement de la requete.
Vérifiez la connexion au réseau.
Si besoin, désactivez votre antivirus 
 et votre pare-feu (firewall)</source>
        <translation>Problem connecting to the server or processing the request.
Check your network connection.
If needed, disable your antivirus 
 and your firewall</translation>
    </message>
    <message>
        <source>identifiant du parrain invalide</source>
        <translation>invalid sponsor identifier</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire le fichier des points d&apos;intéret poi.vq sur l&apos;appareil.
</source>
        <translation>Unable to write the points of interest file poi.vq on the device.
</translation>
    </message>
    <message>
        <source>Vérifiez que le fichier n&apos;est pas protégé en écriture ni ouvert par une autre application</source>
        <translation>Check that the file is not write-protected or open in another application</translation>
    </message>
    <message>
        <source>Impossible d&apos;accéder à l&apos;appareil veuillez recommencer toute l&apos;opération</source>
        <translation>Unable to access the device, please start the whole operation again</translation>
    </message>
    <message>
        <source>Impossible d&apos;effacer le fichier des points d&apos;intéret  poi.vq avant téléchargement. 
</source>
        <translation>Unable to clear the points of interest file  poi.vq before the download. 
</translation>
    </message>
    <message>
        <source>Le fichier des POI (poi.vq) a été correctement téléchargé</source>
        <translation>The POI file (poi.vq) was downloaded successfully</translation>
    </message>
    <message>
        <source>Cette version d&apos;QuorvelZuManager n&apos;est pas à jour.
</source>
        <translation>This version of QuorvelZuManager is out of date.
</translation>
    </message>
    <message>
        <source>Veuillez la mettre à jour à l&apos;aide du bouton &quot;Télécharger la dernière version&quot;</source>
        <translation>Please update it with the &quot;Download the latest version&quot; button</translation>
    </message>
    <message>
        <source>Veuillez la mettre à jour avec le gestionnaire de paquets de votre système.</source>
        <translation>Please update it with your system&apos;s package manager.</translation>
    </message>
</context>
<context>
    <name>CertificateViewer</name>
    <message>
        <source>Certificat de conformité</source>
        <translation>Certificate of compliance</translation>
    </message>
    <message>
        <source>Imprimer</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>DeviceManager</name>
    <message>
        <source>Fermeture de QuorvelZuManager</source>
        <translation>Closing QuorvelZuManager</translation>
    </message>
    <message>
        <source>La copie de la mise à jour sur l&apos;appareil est en cours.
</source>
        <translation>The update is being copied onto the device.
</translation>
    </message>
    <message>
        <source>Le téléchargement de la mise à jour est en cours.
</source>
        <translation>The update is being downloaded.
</translation>
    </message>
    <message>
        <source>Si vous quittez maintenant, elle reprendra au prochain lancement du manager.

Voulez-vous vraiment quitter ?</source>
        <translation>If you quit now, it will resume the next time the manager starts.

Do you really want to quit?</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Continuer la mise à jour</source>
        <translation>Continue the update</translation>
    </message>
    <message>
        <source>QuorvelZuManager</source>
        <translation>QuorvelZuManager</translation>
    </message>
    <message>
        <source>Type de l&apos;appareil :</source>
        <translation>Device type:</translation>
    </message>
    <message>
        <source>Nom de l&apos;appareil :</source>
        <translation>Device name:</translation>
    </message>
    <message>
        <source>Programme :</source>
        <translation>Software:</translation>
    </message>
    <message>
        <source>Mettre à jour</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Voir les mises à jour</source>
        <translation>View updates</translation>
    </message>
    <message>
        <source>Cartographie :</source>
        <translation>Maps:</translation>
    </message>
    <message>
        <source>Détection de votre Quorvel Tessalis</source>
        <translation>Detecting your Quorvel Tessalis</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;1) Allumez l&apos;appareil si il est éteint.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;2) Lorsque l&apos;appareil est en fonctionnement, connectez-votre appareil à votre ordinateur à l&apos;aide du cable USB.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;3) Attendez que votre appareil affiche &amp;quot;Communication usb établie&amp;quot; comme indiqué sur l&apos;image.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;4) Fermez la fenêtre  &amp;quot;Exchange&amp;quot; qui s&apos;est ouverte sur votre PC&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;5) Appuyez sur le bouton &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Lancer la détection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;6) Si l&apos;appareil n&apos;est pas détecté au bout de quelques secondes, rappuyez sur le bouton &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Lancer la détection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;7) Si l&apos;appareil n&apos;est pas reconnu par l&apos;ordinateur ou s&apos;il n&apos;est pas détecté par le manager contactez le support au 0 899 555 014.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;1) Switch the device on if it is off.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;2) When the device is running, connect it to your computer with the USB cable.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;3) Wait until your device displays &amp;quot;Communication usb établie&amp;quot; (USB connection established) as shown in the picture.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;4) Close the &amp;quot;Exchange&amp;quot; window that opened on your PC&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;5) Click &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Start detection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;6) If the device is not detected within a few seconds, click again &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Start detection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;7) If the device is not recognised by the computer or not detected by the manager, contact support on 0 899 555 014.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;1) Ejectez l&apos;appareil et déconnectez le de votre ordinateur&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;2) Laisser le nouveau programme s&apos;installer si nécessaire&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;3) Allumez le nouvel appareil si il est éteint.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;4) Connectez le à votre ordinateur &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;5) Attendez que votre appareil affiche &amp;quot;Communication usb établie&amp;quot; comme indiqué sur l&apos;image.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;6) Appuyez sur le bouton &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Lancer la détection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;7) Si l&apos;appareil n&apos;est pas détecté au bout de quelques secondes, rappuyez sur  sur le bouton  &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Lancer la détection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;8) Si l&apos;appareil n&apos;est pas reconnu par l&apos;ordinateur ou s&apos;il n&apos;est pas détecté par le manager contactez  le support au 0 899 555 014.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;1) Eject the device and disconnect it from your computer&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;2) Let the new software install if needed&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;3) Switch the device back on if it is off.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;4) Connect it to your computer &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;5) Wait until your device displays &amp;quot;Communication usb établie&amp;quot; (USB connection established) as shown in the picture.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;6) Click &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Start detection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;7) If the device is not detected within a few seconds, click again  &lt;/span&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;; font-weight:600;&quot;&gt;&amp;quot;Start detection&amp;quot;.&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;MS Shell Dlg 2&apos;;&quot;&gt;8) If the device is not recognised by the computer or not detected by the manager, contact support on 0 899 555 014.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Enregistrement de votre Quorvel Tessalis</source>
        <translation>Registering your Quorvel Tessalis</translation>
    </message>
    <message>
        <source>Veuillez saisir vos identifiants</source>
        <translation>Please enter your login details</translation>
    </message>
    <message>
        <source>Identifiant</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>Mot de passe</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Origine de l&apos;achat</source>
        <translation>Purchased from</translation>
    </message>
    <message>
        <source>Date d&apos;acquisition</source>
        <translation>Purchase date</translation>
    </message>
    <message>
        <source>Lieu d&apos;acquisition</source>
        <translation>Place of purchase</translation>
    </message>
    <message>
        <source>Pays</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Donnez un nom à votre appareil</source>
        <translation>Give your device a name</translation>
    </message>
    <message>
        <source>Parrainage</source>
        <translation>Referral</translation>
    </message>
    <message>
        <source>Identifiant de votre parrain</source>
        <translation>Your referrer&apos;s username</translation>
    </message>
    <message>
        <source>Certificat de mise en conformité</source>
        <translation>Certificate of compliance</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;L&apos;appareil connecté contient une base de données et un logiciel interne certifiés&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;conformes à la loi française et bénéficiant de la certification &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;NF assistant d&apos;aide à la conduite. &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Le certificat de mise en conformité N° $num$ a été établi pour cet appareil. &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Vous pouvez télécharger ce document puis l&apos;ouvrir afin de l&apos;imprimer.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Tahoma&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;The connected device contains a certified database and firmware&lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;compliant with French law and holding the &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;NF driving assistant certification. &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Certificate of compliance No. $num$ has been issued for this device. &lt;/span&gt;&lt;/p&gt;
&lt;p style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;You can download this document and then open it to print it.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Générer et Télécharger le document</source>
        <translation>Download the document</translation>
    </message>
    <message>
        <source>Ouvrir le document</source>
        <translation>Open the document</translation>
    </message>
    <message>
        <source>Retour accueil</source>
        <translation>Back to home</translation>
    </message>
    <message>
        <source>Télécharger Acrobat reader</source>
        <translation>Get Acrobat Reader</translation>
    </message>
    <message>
        <source>votre assistant d&apos;aide à la conduite N° xxxxxxxxxx a été détecté sur le volume </source>
        <translation>Your driving assistant No. xxxxxxxxxx has been detected on the volume </translation>
    </message>
    <message>
        <source>ICCID:</source>
        <translation>ICCID:</translation>
    </message>
    <message>
        <source>Statut :</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Transférer les POI*</source>
        <translation>Transfer POI*</translation>
    </message>
    <message>
        <source>Effacer les POI*</source>
        <translation>Delete POI*</translation>
    </message>
    <message>
        <source>Charger les POI*</source>
        <translation>Load POI*</translation>
    </message>
    <message>
        <source>Connecter un appareil</source>
        <translation>Connect a device</translation>
    </message>
    <message>
        <source>Continuer</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Lancer la détection</source>
        <translation>Start detection</translation>
    </message>
    <message>
        <source>Valider l&apos;enregistrement</source>
        <translation>Confirm registration</translation>
    </message>
    <message>
        <source>Certificat</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>Rejoindre mon compte</source>
        <translation>Go to my account</translation>
    </message>
    <message>
        <source>Télécharger la dernière version</source>
        <translation>Get the latest version</translation>
    </message>
    <message>
        <source>Quitter le manager</source>
        <translation>Quit manager</translation>
    </message>
    <message>
        <source>Progression du Téléchargement </source>
        <translation>Download progress </translation>
    </message>
    <message>
        <source>Taille fichier</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>Transférés</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Restant</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Temps estimé</source>
        <translation>Est. time</translation>
    </message>
    <message>
        <source>Passé</source>
        <translation>Spent</translation>
    </message>
    <message>
        <source>QuorvelZuManager ver %1 build %2</source>
        <translation>QuorvelZuManager ver %1 build %2</translation>
    </message>
    <message>
        <source>* POI : Points d’Intérêt géolocalisés à partir de votre télécommande</source>
        <translation>* POI: points of interest geotagged from your remote control</translation>
    </message>
    <message>
        <source>Votre assistant d&apos;aide à la conduite N° xxxxxxxxxx a été détecté sur yyyyyyyyyy</source>
        <translation>Your driving assistant No. xxxxxxxxxx has been detected on yyyyyyyyyy</translation>
    </message>
    <message>
        <source>Assistant d&apos;aide à la conduite connecté mais non identifié</source>
        <translation>Driving assistant connected but not identified</translation>
    </message>
    <message>
        <source>Aucun assistant d&apos;aide à la conduite connecté</source>
        <translation>No driving assistant connected</translation>
    </message>
    <message>
        <source>Transferer les POI* sur votre compte</source>
        <translation>Transfer the POI* to your account</translation>
    </message>
    <message>
        <source>Efface tous les POI* sur l&apos;appareil et sur votre compte</source>
        <translation>Deletes all POI* on the device and in your account</translation>
    </message>
    <message>
        <source>Télécharger les POI* depuis votre compte sur l&apos;appareil</source>
        <translation>Download the POI* from your account to the device</translation>
    </message>
    <message>
        <source>Relancer la détection</source>
        <translation>Restart detection</translation>
    </message>
    <message>
        <source>Utilisateurs</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Attention: ce certificat n&apos;est valable que pour cet appareil, la présente mise en conformité,
ainsi que les futures mises à jour exclusivement mises à disposition par QUORVEL.

Téléchargez, imprimez et conservez ce document dans votre véhicule, il pourra vous être demandé
par les autorités lors de contrôles routiers</source>
        <translation>Warning: this certificate is valid only for this device, for the present compliance update
and for the future updates made available exclusively by QUORVEL.

Download, print and keep this document in your vehicle; the authorities may ask
for it during roadside checks</translation>
    </message>
    <message>
        <source>Votre certificat a été téléchargé dans le dossier %1
 sous le nom de %2</source>
        <translation>Your certificate was downloaded to the folder %1
 under the name %2</translation>
    </message>
    <message>
        <source>Erreur durant le téléchargement du certificat, vous pouvez réessayer l&apos;opération immédiatement.
En cas d&apos;insuccès répétés, vous pourrez redemander le téléchargement ultérieurement
depuis votre compte sur notre site </source>
        <translation>Error while downloading the certificate; you can try again right away.
If it keeps failing, you can ask for the download again later
from your account on our web site </translation>
    </message>
    <message>
        <source>Une erreur est survenue, impossible d&apos;ouvrir le fichier du certificat.
Veuillez prendre contact avec le support au 0 899 555 014</source>
        <translation>An error occurred: the certificate file cannot be opened.
Please contact support on 0 899 555 014</translation>
    </message>
    <message>
        <source>Votre certificat a été établi et téléchargé dans le dossier &quot;%1&quot;,
sous le nom de &quot;%2&quot;
Vous pouvez l&apos;ouvrir et l&apos;imprimer depuis </source>
        <translation>Your certificate was issued and downloaded to the folder &quot;%1&quot;,
under the name &quot;%2&quot;
You can open and print it from </translation>
    </message>
    <message>
        <source>.
Si le fichier ne s&apos;ouvre pas vous devrez charger Adobe acrobat reader ou tout autre outil de lecture de fichier pdf
Vous pouvez télécharger Adobe acrobat reader à l&apos;adresse </source>
        <translation>.
If the file does not open, you will need Adobe Acrobat Reader or another PDF reader
You can download Adobe Acrobat Reader at </translation>
    </message>
    <message>
        <source>Le statut de votre appareil n&apos;a pas pu être lu.
Vous pouvez relancer la détection avec le bouton &quot;Lancer la détection&quot;.</source>
        <translation>The status of your device could not be read.
You can start the detection again with the &quot;Start detection&quot; button.</translation>
    </message>
    <message>
        <source>Votre appareil doit être enregistré pour pouvoir vous abonner. Vous bénéficierez
</source>
        <translation>Your device must be registered before you can subscribe. You will then benefit
</translation>
    </message>
    <message>
        <source>alors des services communiquants et des mises à jour du programme et de la cartographie.
 </source>
        <translation>from the connected services and from the software and map updates.
 </translation>
    </message>
    <message>
        <source>A l&apos;issue de l&apos;enregistrement, vous serez redirigé sur votre compte pour vous abonner.
 </source>
        <translation>Once the registration is done, you will be taken to your account to subscribe.
 </translation>
    </message>
    <message>
        <source>Vous devez saisir votre identifiant et votre mot de passe</source>
        <translation>You must enter your login and your password</translation>
    </message>
    <message>
        <source>Date d&apos;acquisition invalide</source>
        <translation>Invalid purchase date</translation>
    </message>
    <message>
        <source>Date d&apos;acquisition doit être inférieure à la date du jour</source>
        <translation>The purchase date must not be later than today</translation>
    </message>
    <message>
        <source>Vérifiez que le fichier n&apos;est pas protégé en écriture ni ouvert par une autre application</source>
        <translation>Check that the file is not write-protected or open in another application</translation>
    </message>
    <message>
        <source>Aucun nouveau point d&apos;intérêt&apos; n&apos;a été trouvé pour le transfert</source>
        <translation>No new point of interest was found to transfer</translation>
    </message>
    <message>
        <source>%1 points d&apos;intérêt ont été correctement transférés,
 </source>
        <translation>%1 points of interest were transferred successfully,
 </translation>
    </message>
    <message>
        <source>vous pouvez accéder à votre compte sur notre site </source>
        <translation>you can open your account on our web site </translation>
    </message>
    <message>
        <source>pour visualiser et gérer vos points d&apos;intérêt</source>
        <translation>to view and manage your points of interest</translation>
    </message>
    <message>
        <source>Effacement du fichier des points d&apos;intérêt (poi.vq).</source>
        <translation>Clearing the points of interest file (poi.vq).</translation>
    </message>
    <message>
        <source>Les POI* enregistrés sur votre compte pour cet appareil seront effacés.

Etes-vous sur de vouloir effacer les POI de votre appareil</source>
        <translation>The POI* stored on your account for this device will be deleted.

Are you sure you want to clear the POI of your device</translation>
    </message>
    <message>
        <source>Effacer le fichier</source>
        <translation>Clear the file</translation>
    </message>
    <message>
        <source>Abandon</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Impossible d&apos;effacer le fichier des points d&apos;intéret.
</source>
        <translation>Unable to clear the points of interest file.
</translation>
    </message>
    <message>
        <source>Le fichier des points d&apos;intérêt a été correctement effacé.
</source>
        <translation>The points of interest file was cleared successfully.
</translation>
    </message>
    <message>
        <source>Il sera recréé automatiquement lorsque vous signalerez un nouveau point d&apos;intérêt
</source>
        <translation>It will be created again automatically when you mark a new point of interest
</translation>
    </message>
    <message>
        <source>Une copie de sécurité a été effectuée sous le nom de poi.bkp.
</source>
        <translation>A backup copy was saved as poi.bkp.
</translation>
    </message>
    <message>
        <source>Téléchargement du fichier des points d&apos;intéret (POI*)</source>
        <translation>Downloading the points of interest file (POI*)</translation>
    </message>
    <message>
        <source>Etes-vous sur de vouloir télécharger les POI* sur votre appareil
 </source>
        <translation>Are you sure you want to download the POI* onto your device
 </translation>
    </message>
    <message>
        <source>Le fichier actuel sera sauvegardé dans le dossier exchange en poi.bkp </source>
        <translation>The current file will be saved in the exchange folder as poi.bkp </translation>
    </message>
    <message>
        <source>Télécharger tous les POI*</source>
        <translation>Download all POI*</translation>
    </message>
    <message>
        <source>Télécharge les POI* de tous les appareils d&apos;un client</source>
        <translation>Downloads the POI* of all the devices of a customer</translation>
    </message>
    <message>
        <source>Télécharger les POI* de cet appareil</source>
        <translation>Download this device&apos;s POI*</translation>
    </message>
    <message>
        <source>Télécharge uniquement les POI* enregistrés sur l&apos;appareil connecté</source>
        <translation>Downloads only the POI* stored for the connected device</translation>
    </message>
    <message>
        <source>Attention : avant de débrancher veuillez utiliser la procédure d&apos;éjection de votre ordinateur.
</source>
        <translation>Warning: before unplugging, please use your computer&apos;s eject procedure.
</translation>
    </message>
    <message>
        <source>Téléchargement de la cartographie</source>
        <translation>Downloading maps</translation>
    </message>
    <message>
        <source>Téléchargement du programme</source>
        <translation>Downloading software</translation>
    </message>
    <message>
        <source>Téléchargement dernière version</source>
        <translation>Downloading the latest version</translation>
    </message>
    <message>
        <source>Reprise du téléchargement de la cartographie</source>
        <translation>Resuming the maps download</translation>
    </message>
    <message>
        <source>Reprise du téléchargement du programme</source>
        <translation>Resuming the software download</translation>
    </message>
    <message>
        <source>Copie de la cartographie sur l&apos;appareil</source>
        <translation>Copying maps to the device</translation>
    </message>
    <message>
        <source>Copie du programme sur l&apos;appareil</source>
        <translation>Copying software to the device</translation>
    </message>
    <message>
        <source>Reprise de la copie du fichier</source>
        <translation>Resuming the file copy</translation>
    </message>
    <message>
        <source>Mise à jour terminée, appuyez sur &apos;continuer&apos;</source>
        <translation>Update finished, click &apos;Continue&apos;</translation>
    </message>
    <message>
        <source>Votre abonnement a bien été enregistré, cliquez sur le bouton Continuer</source>
        <translation>Your subscription has been registered, click the Continue button</translation>
    </message>
    <message>
        <source>Votre parainage a bien été enregistré, cliquez sur le bouton Continuer</source>
        <translation>Your referral has been registered, click the Continue button</translation>
    </message>
    <message>
        <source>Mise à jour du programme en cours
</source>
        <translation>Software update in progress
</translation>
    </message>
    <message>
        <source>Veuillez ne pas éteindre votre appareil</source>
        <translation>Please do not switch off your device</translation>
    </message>
    <message>
        <source>Mise à jour de la cartographie en cours. Cela peut durer
</source>
        <translation>Maps update in progress. This may take
</translation>
    </message>
    <message>
        <source>plus de 20 mn, veuillez ne pas éteindre votre appareil</source>
        <translation>more than 20 min, please do not switch off your device</translation>
    </message>
    <message>
        <source>La mise à jour précédente s&apos;est mal terminée:
Reprise du traitement</source>
        <translation>The previous update did not finish properly:
Resuming the process</translation>
    </message>
    <message>
        <source>Version installée %1 : votre appareil est à jour.</source>
        <translation>Installed version %1: your device is up to date.</translation>
    </message>
    <message>
        <source>Version installée %1 :
La nouvelle version %2 doit être installée</source>
        <translation>Installed version %1:
The new version %2 must be installed</translation>
    </message>
    <message>
        <source>La mise à jour est indispensable. Elle est automatique.
N&apos;éteignez pas et ne déconnectez pas votre appareil</source>
        <translation>This update is required. It is automatic.
Do not switch off or disconnect your device</translation>
    </message>
    <message>
        <source>Mise à jour en cours</source>
        <translation>Update in progress</translation>
    </message>
    <message>
        <source>Aucun fichier installé :
La nouvelle version %2 doit être installée.</source>
        <translation>No file installed:
The new version %2 must be installed.</translation>
    </message>
    <message>
        <source>Version installée %1 :
La nouvelle version %2 doit être installée.</source>
        <translation>Installed version %1:
The new version %2 must be installed.</translation>
    </message>
    <message>
        <source>La mise à jour précédente s&apos;est mal terminée:
Reprise du traitement.</source>
        <translation>The previous update did not finish properly:
Resuming the process.</translation>
    </message>
    <message>
        <source>Fichier non trouvé, mise à jour obligatoire.</source>
        <translation>File not found, update required.</translation>
    </message>
    <message>
        <source>Version installée %1 :
La nouvelle version %2 doit être activée.</source>
        <translation>Installed version %1:
The new version %2 must be activated.</translation>
    </message>
    <message>
        <source>Version installée %1 : Mise à jour impossible tant que
le nouveau programme n&apos;est pas activé.</source>
        <translation>Installed version %1: Update not possible until
the new software is activated.</translation>
    </message>
    <message>
        <source>Version installée %1 :
La nouvelle version %2 doit être activée</source>
        <translation>Installed version %1:
The new version %2 must be activated</translation>
    </message>
    <message>
        <source>Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.
Contactez le support au 0 899 555 014</source>
        <translation>Update not possible: the file offered by the server has an invalid name.
Contact support on 0 899 555 014</translation>
    </message>
    <message>
        <source>Mise à jour impossible : le fichier dépasse 4 Go, la taille maximale d&apos;un fichier
sur le volume FAT de votre appareil. Contactez le support au 0 899 555 014</source>
        <translation>Update not possible: the file is larger than 4 GB, the largest file
the FAT volume of your device can hold. Contact support on 0 899 555 014</translation>
    </message>
    <message>
        <source>La nouvelle version de QuorvelZuManager n&apos;a pas été lancée : le fichier téléchargé est endommagé.
Il est conservé dans %1</source>
        <translation>The new version of QuorvelZuManager was not started: the downloaded file is damaged.
It is kept in %1</translation>
    </message>
    <message>
        <source>La nouvelle version de QuorvelZuManager n&apos;a pas été lancée : son origine n&apos;a pas pu être vérifiée (%1).
Le fichier téléchargé est conservé dans %2</source>
        <translation>The new version of QuorvelZuManager was not started: its origin could not be verified (%1).
The downloaded file is kept in %2</translation>
    </message>
    <message>
        <source>aucune clé de vérification n&apos;est configurée</source>
        <translation>no verification key is configured</translation>
    </message>
    <message>
        <source>signature introuvable</source>
        <translation>signature not found</translation>
    </message>
    <message>
        <source>signature invalide</source>
        <translation>invalid signature</translation>
    </message>
    <message>
        <source>La nouvelle version de QuorvelZuManager n&apos;a pas pu être démarrée.
Le fichier téléchargé est conservé dans %1</source>
        <translation>The new version of QuorvelZuManager could not be started.
The downloaded file is kept in %1</translation>
    </message>
    <message>
        <source>La version actuelle du programme ne permet
pas la mise à jour de la cartographie.</source>
        <translation>The current software version does not allow
the maps to be updated.</translation>
    </message>
    <message>
        <source>Contrôles en cours</source>
        <translation>Checks in progress</translation>
    </message>
    <message>
        <source>Votre assistant d&apos;aide à la conduite N° %1 a été détecté sur %2</source>
        <translation>Your driving assistant No. %1 has been detected on %2</translation>
    </message>
    <message>
        <source>Absent de zu.vq</source>
        <translation>Missing from zu.vq</translation>
    </message>
    <message>
        <source>Votre Quorvel Tessalis ne peut être identifié.
</source>
        <translation>Your Quorvel Tessalis cannot be identified.
</translation>
    </message>
    <message>
        <source>La mise à jour du programme est nécessaire. Elle est automatique. 
</source>
        <translation>A software update is required. It is automatic. 
</translation>
    </message>
    <message>
        <source>Après chargement, ne fermez pas QuorvelZuManager,
</source>
        <translation>After loading, do not close QuorvelZuManager,
</translation>
    </message>
    <message>
        <source>éjectez et déconnectez l&apos;appareil sans l&apos;éteindre.
</source>
        <translation>eject and disconnect the device without switching it off.
</translation>
    </message>
    <message>
        <source>Patientez quelques instants, le programme devrait se réinitialiser.
</source>
        <translation>Wait a few moments, the software should reset itself.
</translation>
    </message>
    <message>
        <source>Si ce n&apos;est pas le cas, éteignez et rallumez votre appareil.
</source>
        <translation>If it does not, switch your device off and on again.
</translation>
    </message>
    <message>
        <source>Après le redémarrage complet, reconnectez-le sans l&apos;éteindre.
</source>
        <translation>Once it has fully restarted, reconnect it without switching it off.
</translation>
    </message>
    <message>
        <source>Attendez qu&apos;il soit reconnu, puis cliquez sur &apos;relancer la détection&apos;</source>
        <translation>Wait until it is recognised, then click &apos;Restart detection&apos;</translation>
    </message>
    <message>
        <source>Mise à jour programme obligatoire</source>
        <translation>Software update required</translation>
    </message>
    <message>
        <source>recherche du statut en cours</source>
        <translation>checking status</translation>
    </message>
    <message>
        <source>recherche du statut échouée</source>
        <translation>status check failed</translation>
    </message>
    <message>
        <source>Volé</source>
        <translation>Stolen</translation>
    </message>
    <message>
        <source>Perdu</source>
        <translation>Lost</translation>
    </message>
    <message>
        <source>Résilié</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>En réparation</source>
        <translation>Under repair</translation>
    </message>
    <message>
        <source>Cassé</source>
        <translation>Broken</translation>
    </message>
    <message>
        <source>enregistré et conforme au Décret n°2012-3 du 4 janvier 2012</source>
        <translation>registered and compliant with Decree No. 2012-3 of 4 January 2012</translation>
    </message>
    <message>
        <source>suspendu - conforme au Décret n°2012-3 du 4 janvier 2012</source>
        <translation>suspended - compliant with Decree No. 2012-3 of 4 January 2012</translation>
    </message>
    <message>
        <source>appareil non enregistré</source>
        <translation>device not registered</translation>
    </message>
    <message>
        <source>numéro de série non trouvé</source>
        <translation>serial number not found</translation>
    </message>
    <message>
        <source>QuorvelZuManager ne peut pas lire le numéro de série de votre appareil.
</source>
        <translation>QuorvelZuManager cannot read your device&apos;s serial number.
</translation>
    </message>
    <message>
        <source>Pour résoudre le problème il faut réinitialiser l&apos;appareil.
</source>
        <translation>To solve the problem, the device must be reset.
</translation>
    </message>
    <message>
        <source>Suivez les instructions ci-dessous.
</source>
        <translation>Follow the instructions below.
</translation>
    </message>
    <message>
        <source>1) Ejectez et déconnectez votre appareil.
</source>
        <translation>1) Eject and disconnect your device.
</translation>
    </message>
    <message>
        <source>2) Introduisez un trombone dans le petit trou situé sur le dessous de l&apos;appareil
</source>
        <translation>2) Insert a paper clip into the small hole on the underside of the device
</translation>
    </message>
    <message>
        <source>3) Appuyez jusqu&apos;au redémarrage. Attendez la fin de la procédure.
</source>
        <translation>3) Press until the device restarts. Wait for the procedure to finish.
</translation>
    </message>
    <message>
        <source>4) Reconnectez votre appareil. vous devez voir apparaitre l’image ci-dessous 
</source>
        <translation>4) Reconnect your device. You should see the image below appear 
</translation>
    </message>
    <message>
        <source>5) Attendez qu&apos;il soit reconnu par l&apos;ordinateur                        
</source>
        <translation>5) Wait until it is recognised by the computer                        
</translation>
    </message>
    <message>
        <source>6) Appuyez sur le bouton &apos;relancer la détection&apos;.</source>
        <translation>6) Click the &apos;Restart detection&apos; button.</translation>
    </message>
    <message>
        <source>%1
Calcul du temps de traitement en cours</source>
        <translation>%1
Calculating the processing time</translation>
    </message>
    <message>
        <source>La mise à jour n&apos;est pas disponible pour le moment.
Veuillez relancer la détection ultérieurement.</source>
        <translation>The update is not available at the moment.
Please start the detection again later.</translation>
    </message>
    <message>
        <source>Le programme de votre appareil nécessite une mise à jour spécifique.
</source>
        <translation>Your device&apos;s program needs a special update.
</translation>
    </message>
    <message>
        <source>Durant tout le processus, votre Quorvel affichera l&apos;écran présenté ci-dessous
</source>
        <translation>Throughout the process, your Quorvel will show the screen pictured below
</translation>
    </message>
    <message>
        <source>Veuillez suivre attentivement les instructions sans éteindre l&apos;appareil
</source>
        <translation>Please follow the instructions carefully without switching the device off
</translation>
    </message>
    <message>
        <source>ni quitter QuorvelZuManager 

</source>
        <translation>or quitting QuorvelZuManager 

</translation>
    </message>
    <message>
        <source>1) Ejectez et déconnectez votre appareil.                              
</source>
        <translation>1) Eject and disconnect your device.                                   
</translation>
    </message>
    <message>
        <source>2) Patientez 5 secondes durant la préparation,                         
</source>
        <translation>2) Wait 5 seconds while it prepares,                                   
</translation>
    </message>
    <message>
        <source>3) Reconnectez votre appareil. vous devez voir apparaitre l’image ci-dessous 
</source>
        <translation>3) Reconnect your device. You should see the picture below 
</translation>
    </message>
    <message>
        <source>4) Attendez qu&apos;il soit reconnu par l&apos;ordinateur                        
</source>
        <translation>4) Wait until the computer recognises it                               
</translation>
    </message>
    <message>
        <source>5) Appuyez sur le bouton &apos;continuer&apos;. La mise à jour commmencera aussitôt 
</source>
        <translation>5) Press the &apos;continue&apos; button. The update will start at once 
</translation>
    </message>
    <message>
        <source>Le nouveau programme va pouvoir s&apos;installer sur votre matériel.
</source>
        <translation>The new program can now be installed on your device.
</translation>
    </message>
    <message>
        <source>Patientez durant le téléchargement et la copie du programme
</source>
        <translation>Please wait while the program is downloaded and copied
</translation>
    </message>
    <message>
        <source>Puis éjectez et déconnectez votre appareil afin
</source>
        <translation>Then eject and disconnect your device so
</translation>
    </message>
    <message>
        <source>que le nouveau programme puisse s&apos;activer</source>
        <translation>that the new program can activate itself</translation>
    </message>
    <message>
        <source>Aucun navigateur n&apos;a pu ouvrir la page de téléchargement du lecteur PDF.
Vous pouvez la consulter à l&apos;adresse </source>
        <translation>No browser could open the download page of the PDF reader.
You can visit it at </translation>
    </message>
</context>
<context>
    <name>DownloadManager</name>
    <message>
        <source>Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur</source>
        <translation>The file to download cannot be saved on your computer</translation>
    </message>
    <message>
        <source>Le fichier à télécharger ne peut pas être sauvé
sur votre ordinateur</source>
        <translation>The file to download cannot be saved
on your computer</translation>
    </message>
    <message>
        <source>Erreur fatale durant le téléchargement:
 %1
</source>
        <translation>Fatal error during the download:
 %1
</translation>
    </message>
    <message>
        <source>Appuyez sur continuer pour redémarrer le téléchargement
</source>
        <translation>Press continue to restart the download
</translation>
    </message>
    <message>
        <source>Vous pouvez quittez l&apos;application pour effectuer la mise à jour ultérieurement
</source>
        <translation>You can quit the application and update later
</translation>
    </message>
    <message>
        <source>Le fichier téléchargé présente des erreurs:
%1
</source>
        <translation>The downloaded file has errors:
%1
</translation>
    </message>
    <message>
        <source>Appuyez sur continuer pour recommencer le téléchargement
</source>
        <translation>Press continue to download again
</translation>
    </message>
    <message>
        <source>Impossible d&apos;accéder à l&apos;appareil veuillez recommencer toute l&apos;opération</source>
        <translation>The device cannot be reached, please start the whole operation again</translation>
    </message>
    <message>
        <source>Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur
Un fichier du même nom est peut-etre ouvert dans une autre application</source>
        <translation>The file to download cannot be saved on your computer
A file of the same name may be open in another application</translation>
    </message>
    <message>
        <source>Téléchargement du document en cours</source>
        <translation>Downloading the document</translation>
    </message>
    <message>
        <source>Espace insuffisant pour terminer la copie du fichier sur l&apos;appareil
</source>
        <translation>Not enough space to finish copying the file to the device
</translation>
    </message>
    <message>
        <source>Espace insuffisant pour copier le fichier sur l&apos;appareil
</source>
        <translation>Not enough space to copy the file to the device
</translation>
    </message>
    <message>
        <source>Supprimez les fichiers inutiles dans le dossier Exchange ou les sous-dossiers.
</source>
        <translation>Delete the files you do not need in the Exchange folder or its subfolders.
</translation>
    </message>
    <message>
        <source>Contactez le support si vous ne savez pas quels fichiers supprimer
</source>
        <translation>Contact support if you do not know which files to delete
</translation>
    </message>
    <message>
        <source>Vous pourrez relancer l&apos;opération après suppression en cliquant sur &apos;continuer&apos;.
</source>
        <translation>Once they are deleted you can start the operation again by clicking &apos;continue&apos;.
</translation>
    </message>
    <message>
        <source>ou abandonner l&apos;opération en cours en cliquant sur &apos;Quitter le manager&apos;.
</source>
        <translation>or abandon the current operation by clicking &apos;Quit the manager&apos;.
</translation>
    </message>
    <message>
        <source>La copie du nouveau logiciel sur l&apos;appareil a échoué
</source>
        <translation>Copying the new software to the device failed
</translation>
    </message>
    <message>
        <source>Vous pouvez ré-exécuter l&apos;opération en cliquant sur &apos;continuer&apos;.
</source>
        <translation>You can run the operation again by clicking &apos;continue&apos;.
</translation>
    </message>
    <message>
        <source>Contactez le support en cas d&apos;échecs répétés&apos;</source>
        <translation>Contact support if it keeps failing</translation>
    </message>
    <message>
        <source>L&apos;appareil est devenu innaccessible.
</source>
        <translation>The device can no longer be reached.
</translation>
    </message>
    <message>
        <source>Veuillez vérifier votre connexion et relancer la détection.
</source>
        <translation>Please check the connection and start the detection again.
</translation>
    </message>
    <message>
        <source>Contactez le support en cas d&apos;échecs répétés&apos;.</source>
        <translation>Contact support if it keeps failing.</translation>
    </message>
    <message>
        <source>Retirez votre périphérique en toute sécurité puis laissez-le se réinitialiser
</source>
        <translation>Safely remove your device, then let it restart
</translation>
    </message>
    <message>
        <source>jusqu&apos;à entendre « Quorvel, la route en toute sécurité ».</source>
        <translation>until you hear « Quorvel, la route en toute sécurité ».</translation>
    </message>
    <message>
        <source>Veuillez effectuer la mise à jour de la cartographie
</source>
        <translation>Please update the maps
</translation>
    </message>
    <message>
        <source>si vous disposez du temps nécessaire (20 à 40 mn),
</source>
        <translation>if you have the time it takes (20 to 40 min),
</translation>
    </message>
    <message>
        <source>puis éjectez et déconnectez votre appareil sans l&apos;éteindre.
</source>
        <translation>then eject and disconnect your device without switching it off.
</translation>
    </message>
    <message>
        <source>Le chargement du nouveau programme est achevé et votre appareil est conforme.
</source>
        <translation>The new program has been loaded and your device is compliant.
</translation>
    </message>
    <message>
        <source>Ejectez et déconnectez l&apos;appareil sans l&apos;éteindre
</source>
        <translation>Eject and disconnect the device without switching it off
</translation>
    </message>
    <message>
        <source>Patientez jusqu&apos;à ce que le programme se réinitialise.
</source>
        <translation>Wait until the program restarts.
</translation>
    </message>
    <message>
        <source>Attention la mise à jour peut prendre jusqu&apos;à 10 mn, soyez patient.
</source>
        <translation>Note that the update may take up to 10 min, please be patient.
</translation>
    </message>
    <message>
        <source>Après le redémarrage complet de l&apos;appareil, reconnectez-le 
</source>
        <translation>Once the device has fully restarted, reconnect it 
</translation>
    </message>
    <message>
        <source>sans l&apos;éteindre puis cliquez sur &apos;relancer la détection&apos;</source>
        <translation>without switching it off, then click &apos;Start detection again&apos;</translation>
    </message>
    <message>
        <source>Le chargement du nouveau programme est achevé.
</source>
        <translation>The new program has been loaded.
</translation>
    </message>
    <message>
        <source>Reconnectez alors l&apos;apareil pour contrôler la mise a jour et obtenir
</source>
        <translation>Then reconnect the device to check the update and obtain
</translation>
    </message>
    <message>
        <source>un certificat si nécessaire.
</source>
        <translation>a certificate if needed.
</translation>
    </message>
    <message>
        <source>Le chargement du nouveau programme est achevé. Votre appareil est conforme à la législation.
</source>
        <translation>The new program has been loaded. Your device complies with the law.
</translation>
    </message>
    <message>
        <source>Le chargement de la cartographie est achevé.
</source>
        <translation>The maps have been loaded.
</translation>
    </message>
    <message>
        <source>Ejectez et déconnectez votre appareil sans l&apos;éteindre.
</source>
        <translation>Eject and disconnect your device without switching it off.
</translation>
    </message>
    <message>
        <source>Patientez quelques instants que le programme se réinitialise.</source>
        <translation>Wait a moment for the program to restart.</translation>
    </message>
</context>
<context>
    <name>OneManager</name>
    <message>
        <source>QuorvelZuManager est déjà ouvert.
Utilisez la fenêtre déjà ouverte, ou fermez-la avant de relancer QuorvelZuManager.</source>
        <translation>QuorvelZuManager is already open.
Use the window already open, or close it before starting QuorvelZuManager again.</translation>
    </message>
</context>
</TS>
