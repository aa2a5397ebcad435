#pragma once
// Raw output to a text printer: a port name as the users know it ("Lpt1",
// "COM1", "\\servidor\impressora", a file path) is sent to a Linux device,
// a raw print queue (`lp -o raw`) or a file.
//
// Port map: the ini section [PortasImpressora] may name the target of any
// port (key = port name, any case, a trailing ":" ignored):
//   Lpt1=/dev/usb/lp0          a device or a file path
//   COM1=/dev/ttyUSB0
//   \\servidor\matricial=lp:matricial   a raw queue of the print system
//   Lpt2=lp:                   the default queue
// Without an entry: LptN and PRN go to /dev/usb/lp(N-1), COMN to
// /dev/ttyS(N-1), a shared printer path \\host\name to the raw queue
// "name", a Windows path (drive letter or backslash) is refused with a
// message, anything else is a file path (created or truncated).
#include <QByteArray>
#include <QHash>
#include <QString>

namespace textprint {

// Control codes of dot-matrix printers (ESC/P).
namespace codigo {
inline const QByteArray CondensadoLiga("\x1b\x0f", 2);   // ESC SI
inline const QByteArray CondensadoDesliga("\x12", 1);    // DC2
inline const QByteArray Rascunho("\x1bx0", 3);           // ESC "x0": draft quality
inline const QByteArray EspacamentoNormal("\x1b" "2", 2);  // ESC "2": 1/6 inch
inline const QByteArray NegritoLiga("\x1b" "E", 2);        // ESC "E"
inline const QByteArray NegritoDesliga("\x1b" "F", 2);     // ESC "F"
inline const QByteArray RetornoCarro("\r", 1);             // CR
inline const QByteArray SaltoPagina("\f", 1);              // FF
inline const QByteArray FimLinha("\r\n", 2);               // CR LF
// ESC "3" n: line spacing of n/216 inch.
inline QByteArray Espacamento216(unsigned char n) { return QByteArray("\x1b" "3", 2) + char(n); }
}

inline constexpr const char* SecaoPortas = "PortasImpressora";

// The port map: port name (any case) -> the target written for it.
class MapaPortas {
public:
    // The first target given for a name holds, as in an ini section.
    void Definir(const QString& porta, const QString& destino);
    // The target written for `porta`, trimmed; empty when none.
    QString Valor(const QString& porta) const;
    bool operator==(const MapaPortas&) const = default;

private:
    QHash<QString, QString> m_destinos;   // name in lower case, trimmed
};

struct Destino {
    enum class Tipo { Arquivo, Dispositivo, FilaRaw } tipo = Tipo::Arquivo;
    QString caminho;   // file or device path; the queue name for FilaRaw ("" = default queue)
};

// Where a port name goes: the port map first (when one is given), then the
// Linux defaults above.
Destino ResolverPorta(const QString& porta, const MapaPortas* portas);

// One printout held open from Abrir to Fechar (or destruction): the device
// or file is always released, also when a write fails. Each Escrever goes
// out at once (a raw queue gets the whole printout when it is closed).
class PortaImpressora {
public:
    PortaImpressora() = default;
    ~PortaImpressora();
    PortaImpressora(const PortaImpressora&) = delete;
    PortaImpressora& operator=(const PortaImpressora&) = delete;

    // false on failure, with the message in erro().
    bool Abrir(const QString& porta, const MapaPortas* portas);
    bool Abrir(const QString& nomePorta, const Destino& destino);
    bool Escrever(const QByteArray& bytes);
    bool Fechar();

    bool aberta() const { return m_aberta; }
    const QString& erro() const { return m_erro; }
    int codigoErro() const { return m_codigo; }

private:
    bool falha(int codigo, const QString& acao, const QString& detalhe = {});
    void liberar();

    QString m_porta;
    Destino m_destino;
    int m_fd = -1;
    bool m_aberta = false;
    QByteArray m_fila;   // the printout for a raw queue
    QString m_erro;
    int m_codigo = 0;
};

}
