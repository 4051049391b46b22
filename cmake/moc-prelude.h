// What moc would otherwise learn from Qt's headers for our classes: the
// QObject base (a signal taking a QPointer<...> registers its argument
// type) and the value types Qt declares as meta types. (The includes Qt
// asks moc to add are left out: a missing one fails the compile.)
class QObject { Q_OBJECT };
Q_DECLARE_METATYPE(QItemSelection)
Q_DECLARE_METATYPE(QVideoFrame)
