// Linked into every program of the ThreadSanitizer build (tests/tsan/CMakeLists.txt).
//
// A call made with Qt::BlockingQueuedConnection runs on the receiver's thread while the caller waits on
// a semaphore that Qt releases when the call is done. That semaphore lives in Qt's libraries, which are
// not built for ThreadSanitizer, and waits on a futex, which ThreadSanitizer does not see: so what the
// call wrote (the answer to a question asked on the window's thread) looks unordered with what the
// caller reads after it, and the caller's freeing of the call looks unordered with the call.
//
// This definition takes the place of Qt's QMetaObject::invokeMethodImpl, where every
// QMetaObject::invokeMethod with a function ends: the program's own calls are bound to it when it is
// linked, the window module's by the dynamic linker, which looks in the program first. It tells
// ThreadSanitizer of the order Qt's semaphore gives (the end of the call comes before the caller goes
// on) and passes every other connection type on untouched.

#include <QMetaObject>
#include <QObject>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

using InvokeMethodImpl = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);

InvokeMethodImpl qtInvokeMethodImpl()
{
    static const InvokeMethodImpl invoke = [] {
        void* found = dlsym(RTLD_NEXT, "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt"
                                       "14ConnectionTypeEPv");
        if (!found) {
            qFatal("BlockingQueuedCall: QMetaObject::invokeMethodImpl not found in Qt's libraries: %s", dlerror());
        }
        return reinterpret_cast<InvokeMethodImpl>(found);
    }();
    return invoke;
}

// The call as Qt gets it: the caller's call, and the end of its run announced on handOff.
class AnnouncedCall : public QtPrivate::QSlotObjectBase
{
public:
    AnnouncedCall(QtPrivate::QSlotObjectBase* call, void* handOff)
        : QSlotObjectBase(&impl), m_call(call), m_handOff(handOff)
    {
    }

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* announced = static_cast<AnnouncedCall*>(self);
        switch (which) {
        case Call:
            announced->m_call->call(receiver, args);
            __tsan_release(announced->m_handOff);
            break;
        case Destroy:
            // On either thread, after the call ran or when it never will.
            __tsan_acquire(announced->m_handOff);
            announced->m_call->destroyIfLastRef();
            delete announced;
            break;
        case Compare:
            *ret = announced->m_call->compare(args);
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_call;
    void* m_handOff;
};

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    if (type != Qt::BlockingQueuedConnection) {
        return qtInvokeMethodImpl()(object, slot, type, ret);
    }
    // Qt destroys the call before it returns, so the hand-off can live here.
    char handOff = 0;
    const bool invoked = qtInvokeMethodImpl()(object, new AnnouncedCall(slot, &handOff), type, ret);
    __tsan_acquire(&handOff);
    return invoked;
}
