#include "engine/audio/BrowserAudioOutput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's side, kept in Module.qvAudio: the context (made at the first
// gesture), the worklet node, where the queue ends on the context's clock,
// and what the worklet last told of itself (samples played, samples it had
// to leave silent, the loudest sample).
// clang-format off
EM_JS(void, qv_audio_open, (), {
    var A = {ctx: null, node: null, nodeFed: false, paused: false, closed: false, queueEnd: 0,
             lastPump: 0, gaps: [], madeAt: 0, workletAsked: false,
             stats: {played: 0, starved: 0, loudest: 0}};
    Module.qvAudio = A;
    // The worklet: plays the queued blocks (interleaved stereo floats) and
    // counts what it could not fill once sound had begun.
    function outputProcessor() {
        class QvOutput extends AudioWorkletProcessor {
            constructor() {
                super();
                this.queue = [];
                this.at = 0;
                this.begun = false;
                this.played = 0;
                this.starved = 0;
                this.peak = 0;
                this.untold = 0;
                this.port.onmessage = (e) => { this.queue.push(e.data); this.begun = true; };
            }
            process(inputs, outputs) {
                var left = outputs[0][0], right = outputs[0].length > 1 ? outputs[0][1] : null;
                var n = left.length, i = 0;
                while (i < n && this.queue.length) {
                    // A block is the left channel's frames, then the right's.
                    var block = this.queue[0], frames = block.length >> 1;
                    for (; i < n && this.at < frames; i++, this.at++) {
                        var l = block[this.at], r = block[frames + this.at];
                        left[i] = l;
                        if (right) right[i] = r;
                        this.peak = Math.max(this.peak, Math.abs(l), Math.abs(r));
                    }
                    if (this.at >= frames) { this.queue.shift(); this.at = 0; }
                }
                this.played += i;
                if (i < n && this.begun) this.starved += n - i;
                this.untold += n;
                if (this.untold >= sampleRate / 20) {
                    this.port.postMessage({played: this.played, starved: this.starved, peak: this.peak});
                    this.peak = 0;
                    this.untold = 0;
                }
                return true;
            }
        }
        registerProcessor("qv-output", QvOutput);
    }
    function start() {
        if (A.closed || A.ctx) return;
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
            A.ctx = new Context({latencyHint: "interactive"});
        } catch (e) {
            console.warn("quorvane: no sound: " + e.message);
            return;
        }
        A.madeAt = performance.now();
    }
    // Scheduled buffers until the worklet has loaded (a few hundred ms,
    // seconds on a slow phone), so that the tap that woke the sound is heard.
    // Adding the worklet's code holds the page for a while: it is asked for
    // once the frames come on time again, or after a second and a half,
    // not in the gesture, which on the title starts a stage loading.
    function addWorklet() {
        A.workletAsked = true;
        if (!A.ctx.audioWorklet || typeof AudioWorkletNode === "undefined") return;
        var code = "(" + outputProcessor.toString() + ")();";
        var url = URL.createObjectURL(new Blob([code], {type: "text/javascript"}));
        A.ctx.audioWorklet.addModule(url).then(function() {
            URL.revokeObjectURL(url);
            if (A.closed) return;
            A.node = new AudioWorkletNode(A.ctx, "qv-output", {numberOfInputs: 0, outputChannelCount: [2]});
            A.node.port.onmessage = function(e) {
                A.stats.played = e.data.played;
                A.stats.starved = e.data.starved;
                A.stats.loudest = Math.max(A.stats.loudest, e.data.peak);
            };
            A.node.connect(A.ctx.destination);
        }).catch(function(e) {
            console.warn("quorvane: the sound worklet did not load (" + e.message + "); scheduled buffers instead");
        });
    }
    function wake() {
        if (A.closed || A.paused || document.hidden || !A.ctx || A.ctx.state !== "suspended") return;
        A.ctx.resume().catch(function() {});
    }
    // The gesture that lets a page sound: the context is made, or woken, in it.
    ["touchend", "pointerup", "click", "keydown"].forEach(function(type) {
        document.addEventListener(type, function() { start(); wake(); }, {capture: true, passive: true});
    });
    document.addEventListener("visibilitychange", function() {
        if (!A.ctx || A.closed) return;
        if (document.hidden) A.ctx.suspend().catch(function() {});
        else wake();
    });
    A.wake = wake;
    A.addWorklet = addWorklet;
});

// Frames the queue wants now (0: it is long enough), or -1 while nothing
// plays (no context yet, or suspended). Every call
// is a frame: the queue is kept twice the longest frame of the last second
// (50 to 400 ms) ahead of the context's clock.
EM_JS(int, qv_audio_wanted, (), {
    var A = Module.qvAudio;
    var now = performance.now();
    if (A.lastPump) A.gaps.push([now, now - A.lastPump]);
    A.lastPump = now;
    while (A.gaps.length && A.gaps[0][0] < now - 1000) A.gaps.shift();
    if (A.ctx && !A.workletAsked && !A.closed) {
        var recent = A.gaps.slice(-6), onTime = recent.length === 6;
        for (var g = 0; g < recent.length; g++) onTime = onTime && recent[g][1] < 25;
        if (onTime || now - A.madeAt > 1500) A.addWorklet();
    }
    if (!A.ctx || A.ctx.state !== "running") return -1;
    var longest = 0;
    for (var k = 0; k < A.gaps.length; k++) longest = Math.max(longest, A.gaps[k][1]);
    var lead = Math.min(0.4, Math.max(0.05, 2 * longest / 1000));
    var t = A.ctx.currentTime;
    if (A.queueEnd < t) A.queueEnd = t; // ran dry: the next block plays at once
    var wanted = Math.floor((lead - (A.queueEnd - t)) * A.ctx.sampleRate);
    return wanted > 0 ? wanted : 0;
});

EM_JS(int, qv_audio_rate, (), { return Module.qvAudio.ctx.sampleRate; });

// Hands `frames` stereo samples at `samples` (the left channel's floats, then
// the right's) to the worklet, or schedules them as a buffer at the queue's
// end. Whole-array copies only: a frame's block is thousands of samples, and
// the first blocks come while the page's code is still cold and a stage loads.
EM_JS(void, qv_audio_write, (const float* samples, int frames), {
    var A = Module.qvAudio;
    var src = HEAPF32.subarray(samples >> 2, (samples >> 2) + 2 * frames);
    var rate = A.ctx.sampleRate;
    if (A.node && !A.nodeFed) {
        // The worklet takes over from the buffers still scheduled: it
        // starts with as much silence as they have left to play.
        A.nodeFed = true;
        var wait = Math.round(Math.max(0, A.queueEnd - A.ctx.currentTime) * rate);
        if (wait > 0) A.node.port.postMessage(new Float32Array(2 * wait));
    }
    if (A.nodeFed) {
        var block = src.slice();
        A.node.port.postMessage(block, [block.buffer]);
    } else {
        var buffer = A.ctx.createBuffer(2, frames, rate);
        buffer.copyToChannel(src.subarray(0, frames), 0);
        buffer.copyToChannel(src.subarray(frames), 1);
        var source = A.ctx.createBufferSource();
        source.buffer = buffer;
        source.connect(A.ctx.destination);
        source.start(A.queueEnd);
    }
    A.queueEnd += frames / rate;
});

EM_JS(void, qv_audio_pause, (int paused), {
    var A = Module.qvAudio;
    A.paused = !!paused;
    if (!A.ctx) return;
    if (A.paused) A.ctx.suspend().catch(function() {});
    else A.wake();
});

EM_JS(void, qv_audio_close, (), {
    var A = Module.qvAudio;
    A.closed = true;
    if (A.ctx) A.ctx.close().catch(function() {});
});
// clang-format on
#endif

namespace qv {

BrowserAudioOutput::BrowserAudioOutput(AudioMixer& mixer) : mixer_(&mixer) {
#ifdef __EMSCRIPTEN__
    qv_audio_open();
#endif
}

BrowserAudioOutput::~BrowserAudioOutput() {
#ifdef __EMSCRIPTEN__
    qv_audio_close();
#endif
}

void BrowserAudioOutput::pump(const std::function<void(const int16_t*, int)>& onMixed) {
#ifdef __EMSCRIPTEN__
    const int wanted = qv_audio_wanted();
    if (wanted <= 0) return;
    if (!rate_) {
        // Nothing was mixed before the context ran: the mixer takes its rate.
        rate_ = qv_audio_rate();
        mixer_->setFormat(rate_, 2);
    }
    block_.resize(static_cast<size_t>(wanted) * 2);
    mixer_->mix(block_.data(), wanted);
    if (onMixed) onMixed(block_.data(), wanted);
    // To floats here, each channel in one run, so that the page only copies.
    const auto frames = static_cast<size_t>(wanted);
    floats_.resize(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        floats_[f] = static_cast<float>(block_[2 * f]) / 32768.0f;
        floats_[frames + f] = static_cast<float>(block_[2 * f + 1]) / 32768.0f;
    }
    qv_audio_write(floats_.data(), wanted);
#else
    (void)onMixed;
#endif
}

void BrowserAudioOutput::setPaused(bool paused) {
#ifdef __EMSCRIPTEN__
    qv_audio_pause(paused ? 1 : 0);
#else
    (void)paused;
#endif
}

} // namespace qv
