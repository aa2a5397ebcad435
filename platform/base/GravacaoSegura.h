#pragma once
// A file that appears under its final name whole or not at all. The bytes
// go to a temporary name beside the final one, are flushed and synced to
// the disk, and only then is the temporary renamed over the final name and
// the folder synced, so that a power cut or a kill leaves either no file
// (or the earlier one) or the whole new one under the final name, never an
// empty or short file.
//
// The steps are separate so that a caller can put its database commit
// between a synced temporary file and its rename. Nothing is cleaned up
// behind the caller's back: a step that fails removes what it made and
// says why; a temporary file left by a killed run is the caller's to find.
// From Abrir until the temporary file is renamed or removed the writer holds
// a lock on it (the system drops it when the process ends, however it
// ends), so another run sharing the folder tells a file still being written
// or waiting for its rename from one left behind (TemporarioAlheio).
#include <QFileDevice>
#include <QString>

namespace arquivo {

class GravacaoSegura {
public:
    // `destino`: the final name; `temporario`: where the bytes go first
    // (the same folder, so the rename stays on one disk).
    GravacaoSegura(QString destino, QString temporario, QFileDevice::Permissions permissoes);
    ~GravacaoSegura();
    GravacaoSegura(const GravacaoSegura&) = delete;
    GravacaoSegura& operator=(const GravacaoSegura&) = delete;

    // Creates the temporary file (an older one of the same name is replaced).
    bool Abrir();
    bool Escrever(const QByteArray& bytes);
    // Flushes and syncs: the temporary file is whole on the disk (and still
    // held until Publicar or Descartar).
    bool Concluir();
    // Renames the temporary file over the final name, syncs the folder and
    // lets go of the file.
    bool Publicar();
    // Removes the temporary file (a failed or abandoned run).
    void Descartar();

    // Why the last step failed (the system's text).
    QString Erro() const { return m_erro; }
    const QString& Destino() const { return m_destino; }
    const QString& Temporario() const { return m_temporario; }

private:
    bool falhou(int codigo);
    QString m_destino, m_temporario;
    QFileDevice::Permissions m_permissoes;
    int m_fd = -1;
    qint64 m_escritos = 0;
    QString m_erro;
};

// A temporary file of some other run found in a shared folder: whether that
// run is still at it. Taken, the file was left by a run that stopped (its
// writer's lock is gone) and is this object's to move or remove for as long
// as it lives; in use, its run is still going (on this workstation or on
// another one) and it must be left alone. A folder whose file system keeps
// no locks shows every file in use: nothing is ever taken from a live run.
// Two runs never take one file at once (unless this user may only read it:
// then the caller's own order of runs must keep them apart).
class TemporarioAlheio {
public:
    enum class Estado { Tomado, EmUso, Ausente };
    explicit TemporarioAlheio(QString caminho);
    ~TemporarioAlheio();
    TemporarioAlheio(const TemporarioAlheio&) = delete;
    TemporarioAlheio& operator=(const TemporarioAlheio&) = delete;

    // One try, without waiting.
    Estado Tomar();
    // Tries again until the file is taken or gone, or `ms` have passed.
    Estado Aguardar(int ms);
    const QString& Caminho() const { return m_caminho; }

private:
    QString m_caminho;
    int m_fd = -1;
};

// Syncs a folder, so that a rename or a removal in it survives a power cut.
bool SincronizarPasta(const QString& pasta, QString* erro = nullptr);

// Renames `de` to `para` (replacing it) and syncs the folder.
bool RenomearSeguro(const QString& de, const QString& para, QString* erro = nullptr);

// The whole file at once: `bytes` under `destino` through `temporario`
// (default: `destino` + ".gravando"). False with `erro` set when any step
// failed; `destino` is then as it was.
bool GravarSeguro(const QString& destino, const QByteArray& bytes, QFileDevice::Permissions permissoes,
                  QString* erro = nullptr, const QString& temporario = {});

}
